#include "Formats/Mp4Samples.h"

namespace Tovra::Vexil::Testing {
namespace {

constexpr uint32_t kOne = 0x10000;

ByteWriter& Time(ByteWriter& box, int version, uint64_t value)
{
    return version == 1 ? box.BE64(value) : box.BE32(value);
}

/// The start of mvhd and mdhd, for a duration of three seconds.
ByteWriter Times(const Mp4Movie& movie, uint32_t timescale)
{
    ByteWriter box;
    box.U8(movie.version).BE24(0);
    Time(box, movie.version, movie.creationTime);
    Time(box, movie.version, 0).BE32(timescale);
    return Time(box, movie.version, 3ULL * timescale);
}

/// Turned by a quarter.
Bytes Tkhd(int version)
{
    ByteWriter box;
    box.U8(version).Fill(version == 1 ? 51 : 39);
    return Mp4Box("tkhd", {box.BE32(0).BE32(kOne).BE32(0).BE32(-kOne).BE32(0).Fill(24)});
}

Bytes Trak(const Mp4Movie& movie, const Mp4Track& track, uint32_t offset)
{
    const auto count = static_cast<uint32_t>(track.samples.size());
    std::vector<uint32_t> sizes{0, count};
    for (const Bytes& sample : track.samples)
        sizes.push_back(static_cast<uint32_t>(sample.size()));
    std::map<std::string, Bytes> boxes = track.boxes;
    boxes.insert({{"tkhd", Tkhd(movie.version)},
                  {"stco", Mp4Words("stco", {1, offset})},
                  {"stsc", Mp4Words("stsc", {1, 1, count, 1})},
                  {"stsz", Mp4Words("stsz", sizes)},
                  {"stts", Mp4Words("stts", {1, count, 40})}});

    const Bytes tkhd = boxes.extract("tkhd").mapped();
    std::vector<Bytes> stbl{track.stsd};
    for (const auto& box : boxes)
        stbl.push_back(box.second);
    const Bytes mdia = Mp4Box("mdia", {Mp4Box("mdhd", {Times(movie, track.timescale).Fill(4)}),
                                       Mp4Box("hdlr", {ByteWriter().Fill(8).Text(track.handler).Fill(13)}),
                                       Mp4Box("minf", {Mp4Box("stbl", stbl)})});
    return Mp4Box("trak", {tkhd, mdia});
}

Bytes Stsd(std::string_view format, const Bytes& fields, const Bytes& children)
{
    return Mp4Box("stsd", {ByteWriter().BE32(0).BE32(1), Mp4Box(format, {fields, children})});
}

/// With the four-byte form of the size.
Bytes Descriptor(uint8_t tag, const Bytes& content)
{
    const size_t size = content.size();
    return ByteWriter().U8(tag).BE16(0x8080).U8(0x80 | size >> 7).U8(size & 0x7F).Append(content);
}

// Frames carry the decoding times of the sample tables from 0, where ffprobe moves them by the edit list, which is not
// read; and a number within their track. ffmpeg leaves the creation time 0, so the dates are left aside.

/// Audio frames of `samples` each.
Track AudioTrack(std::vector<Packet> packets, int encodeType, int samples, int sampleRate, int channels)
{
    Track audio{std::move(packets), encodeType};
    for (size_t i = 0; i < audio.packets.size(); ++i)
        audio.packets[i].timestamp = static_cast<int64_t>(i) * samples * 1000 / sampleRate;
    audio.Numbered(1).Sound().Sampled(sampleRate, channels);
    return audio;
}

std::string FfmpegFile(const std::string& options, const std::string& extension = "mp4")
{
    return Ffmpeg(kVideoInput + " " + kAudioInput + " -g 10 " + options, extension);
}

/// The pictures with their bytes, or with only their types where the samples get a prefix or start codes.
std::vector<Packet> PicturesOf(const std::string& path, int videoType)
{
    std::vector<Packet> packets = VideoPackets(path);
    for (Packet& packet : packets) {
        if (videoType == VX_ENCODE_JPEG)
            packet.subtype = VX_SUBTYPE_JPEG;
        else
            packet.bytes.clear();
    }
    return packets;
}

Content FromFfmpeg(const std::string& path, int videoType, Track audio)
{
    // libx264 and libx265 write B pictures.
    const bool typed = videoType == VX_ENCODE_JPEG || videoType == VX_ENCODE_H264 || videoType == VX_ENCODE_H265;
    Track video{typed ? PicturesOf(path, videoType) : Unseen(kClipFrames), videoType, kClipWidth, kClipHeight};
    return {ReadFile(path), video.Timed(0, kClipFrameMs).Numbered(1).Sound().Rated(kClipRate), std::move(audio)};
}

Content H264Aac()
{
    constexpr int kAacFrames = 8;
    return FromFfmpeg(FfmpegFile("-c:v libx264 -c:a aac -movflags faststart"), VX_ENCODE_H264,
                      AudioTrack(Unseen(kAacFrames), VX_ENCODE_AAC, 1024, 8000, 1));
}

/// Two sound tracks at different rates, as for two languages. Each has its own format, clock, count and ADTS header;
/// they are told apart by `macurchannel` in the order of the movie's tracks.
Content H264TwoAac()
{
    const std::string tone = " -f lavfi -i sine=frequency=660:sample_rate=16000:duration=0.8 ";
    const std::string path =
        Ffmpeg(kVideoInput + kAudioInput + tone + "-map 0:v -map 1:a -map 2:a -g 10 -c:v libx264 -c:a aac", "mp4");
    const auto track = [&path](int stream, int sampleRate) {
        const std::vector<Packet> frames =
            AudioPackets(Ffmpeg("-i " + path + " -map 0:a:" + std::to_string(stream) + " -c copy", "aac"));
        return AudioTrack(frames, VX_ENCODE_AAC, 1024, sampleRate, 1);
    };
    Content content = FromFfmpeg(path, VX_ENCODE_H264, track(0, 8000));
    content.moreAudio.push_back(track(1, 16000));
    return content;
}

/// The channel count of the sample entry is ISO's fixed 2, not that of the stream, which is mono.
Content H265Mp3()
{
    const std::string path = FfmpegFile("-c:v libx265 -x265-params log-level=none:info=0 -c:a libmp3lame -ar 22050");
    return FromFfmpeg(path, VX_ENCODE_H265, AudioTrack(AudioPackets(path), VX_ENCODE_MP3, 576, 22050, -1));
}

/// A frame for each chunk of five blocks of 64 samples.
Content JpegIma()
{
    return FromFfmpeg(FfmpegFile("-c:v mjpeg -q:v 25 -c:a adpcm_ima_qt", "mov"), VX_ENCODE_JPEG,
                      AudioTrack(Unseen(kClipFrames), VX_ENCODE_IMA, 5 * 64, 8000, 1));
}

/// Version 1 headers, 64-bit offsets, and a picture size that only the frames tell.
Content WideMpeg4()
{
    Mp4Track video{"vide", Mp4VideoStsd("mp4v", Mp4Esds(0x20), 0), {}};
    for (const Packet& packet : Mpeg4Clip())
        video.samples.push_back(packet.bytes);
    video.boxes = {{"stco", Mp4Words("co64", {1, 0, Mp4Movie::kDataOffset})}, {"stss", Mp4Words("stss", {2, 1, 11})}};
    return {Mp4Movie{{video}, 1}.File(),
            Track{Mpeg4Clip(), VX_ENCODE_MPEG4}.Timed(0, kClipFrameMs).Numbered(1).Sound().Rated(kClipRate),
            {}};
}

const SampleRows kRows{
    {"Mp4_H264_Aac", VX_STREAM_MP4, kFileRoad, H264Aac},     {"Mp4_H264_TwoAac", VX_STREAM_MP4, kFileRoad, H264TwoAac},
    {"Mp4_H265_Mp3", VX_STREAM_MP4, kFileRoad, H265Mp3},     {"Mp4_Jpeg_Ima", VX_STREAM_MP4, kFileRoad, JpegIma},
    {"Mp4_Wide_Mpeg4", VX_STREAM_MP4, kFileRoad, WideMpeg4},
};

} // namespace

Bytes Mp4Box(std::string_view type, const std::vector<Bytes>& content)
{
    const Bytes body = Concat(content);
    return ByteWriter().BE32(8 + body.size()).Text(type).Append(body);
}

Bytes Mp4Words(std::string_view type, const std::vector<uint32_t>& words)
{
    ByteWriter body;
    body.BE32(0);
    for (const uint32_t word : words)
        body.BE32(word);
    return Mp4Box(type, {body});
}

Bytes Mp4VideoStsd(std::string_view format, const Bytes& children, int width)
{
    return Stsd(format, ByteWriter().Fill(24).BE16(width).BE16(kClipHeight).PadTo(78), children);
}

Bytes Mp4AudioStsd(std::string_view format, const Bytes& children, int sampleRate)
{
    return Stsd(format, ByteWriter().Fill(16).BE16(6).BE16(16).Fill(4).BE16(sampleRate).BE16(0), children);
}

Bytes Mp4Esds(uint8_t objectType, const Bytes& decoderSpecificInfo, const Bytes& esFields)
{
    const Bytes config = ByteWriter().U8(objectType).Fill(12).Append(Descriptor(5, decoderSpecificInfo));
    return Mp4Box("esds", {Bytes(4), Descriptor(3, Concat({esFields, Descriptor(4, config)}))});
}

Bytes Mp4Movie::Ftyp() const
{
    return Mp4Box("ftyp", {ByteWriter().Text("isom").BE32(0)});
}

Bytes Mp4Movie::Mdat() const
{
    std::vector<Bytes> data;
    for (const Mp4Track& track : tracks)
        data.push_back(Concat(track.samples));
    return Mp4Box("mdat", data);
}

Bytes Mp4Movie::Moov() const
{
    std::vector<Bytes> children{Mp4Box("mvhd", {Times(*this, 600).Fill(76).BE32(tracks.size() + 1)})};
    size_t offset = kDataOffset;
    for (const Mp4Track& track : tracks) {
        children.push_back(Trak(*this, track, static_cast<uint32_t>(offset)));
        offset += Concat(track.samples).size();
    }
    return Mp4Box("moov", children);
}

} // namespace Tovra::Vexil::Testing
