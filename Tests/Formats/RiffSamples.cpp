#include "Formats/RiffSamples.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil::Testing {
namespace {

Bytes StreamHeader(std::string_view type, int rate, int scale)
{
    return RiffChunk("strh", ByteWriter().Text(type).PadTo(20).LE32(scale).LE32(rate).PadTo(56));
}

std::string FfmpegAvi(const std::string& codecs, const std::string& inputs = kVideoInput + kAudioInput)
{
    // Shifting the video behind the audio encoder's delay would add empty chunks.
    return Ffmpeg(inputs + "-g 10 -bf 0 -avoid_negative_ts disabled " + codecs, "avi");
}

/// AVI has no times: they are counted from the chunks, as ffprobe's decoding times are. Frames are numbered by kind.
Content Avi(const std::string& codecs, int videoType, int audioType)
{
    const std::string path = FfmpegAvi(codecs);
    return {ReadFile(path),
            ClipTrack(VideoPackets(path, Clock::kDecoding), videoType).Numbered(1).Sound().Rated(kClipRate),
            Track{AudioPackets(path, Clock::kDecoding), audioType}.Numbered(1).Sound().Sampled(8000, 1)};
}

/// With the ADTS header that each frame is given.
Content AviWithAac()
{
    Content content = Avi("-c:v libx264 -c:a aac -b:a 16k", VX_ENCODE_H264_DVR, VX_ENCODE_AAC);
    content.audio.packets = WithBodies(content.audio.packets, AacClip());
    return content;
}

/// Two sound tracks at different rates, as for two languages. Each has its own format, clock and count; they are
/// told apart by `macurchannel` in the order of their stream lists.
Content AviWithTwoAac()
{
    const std::string tone = " -f lavfi -i sine=frequency=660:sample_rate=16000:duration=0.8 ";
    const std::string aac = "-c:a aac -b:a 16k";
    const std::string path =
        FfmpegAvi("-map 0:v -map 1:a -map 2:a -c:v libx264 " + aac, kVideoInput + kAudioInput + tone);
    const auto track = [&](int stream, const std::vector<Packet>& bodies, int sampleRate) {
        return Track{WithBodies(AudioPackets(path, Clock::kDecoding, stream), bodies), VX_ENCODE_AAC}
            .Numbered(1)
            .Sound()
            .Sampled(sampleRate, 1);
    };
    return {ReadFile(path),
            ClipTrack(VideoPackets(path, Clock::kDecoding), VX_ENCODE_H264_DVR).Numbered(1).Sound().Rated(kClipRate),
            track(0, AacClip(), 8000),
            {track(1, AudioPackets(Ffmpeg(tone + aac, "aac")), 16000)}};
}

/// Two RIFF parts, each with an index that is full of chunk ids.
Content OpenDml()
{
    const std::vector<Packet> clip = H265Clip();
    std::vector<Bytes> parts[2];
    ByteWriter legacyIndex;
    for (size_t i = 0; i < clip.size(); ++i) {
        const Bytes chunk = RiffChunk("00dc", clip[i].bytes);
        parts[i * 2 / clip.size()].push_back(i % 3 == 0 ? RiffList("rec ", {chunk}) : chunk);
        legacyIndex.Text("00dc").LE32(16).LE32(4).LE32(clip[i].bytes.size());
    }
    const Bytes indexHead = ByteWriter().LE64(0).Text("00dc").LE32(4).Fill(12);
    parts[0].push_back(RiffChunk("ix02", indexHead));
    const Bytes first = AviFile({AviVideoStream("hvc1"), RiffChunk("indx", indexHead)}, parts[0]);
    const Bytes second = RiffList("AVIX", {RiffList("movi", parts[1])}, "RIFF");
    return {Concat({first, RiffChunk("idx1", legacyIndex), second}),
            ClipTrack(clip, VX_ENCODE_H265).Timed(0, kClipFrameMs).Numbered(1).Sound().Rated(kClipRate),
            {}};
}

/// Frames of `frameSize` bytes, which carry no time.
Content Wav(const std::string& options, int encodeType, size_t frameSize)
{
    const std::string input = " -f lavfi -i sine=frequency=440:sample_rate=8000:duration=2 ";
    const std::string path = Ffmpeg(input + "-metadata title='no data here' " + options, "wav");
    const Bytes samples = Concat(AudioPackets(path));
    Track audio{{}, encodeType};
    for (size_t pos = 0; pos < samples.size(); pos += frameSize)
        audio.packets.push_back({Slice(samples, pos, frameSize)});
    return {ReadFile(path), {}, Untimed(audio).Sampled(8000, 1)};
}

/// A PCM file whose data chunk gives `dataSize` for its length, as a recorder leaves it that stops without closing
/// its file, or one that copies a header from elsewhere.
Content WavOfDataSize(uint32_t dataSize)
{
    Content content = Wav("-c:a pcm_s16le", VX_ENCODE_PCM16, 4096);
    Bytes& bytes = content.bytes;
    // Behind "RIFF", its size and "WAVE". The title in the list chunk holds the word "data" too.
    size_t pos = 12;
    while (Slice(bytes, pos, 4) != Text("data"))
        pos += 8 + (LoadLE32(&bytes[pos + 4]) + 1) / 2 * 2;
    bytes = Overwritten(bytes, pos + 4, ByteWriter().LE32(dataSize));
    return content;
}

const SampleRows kRows{
    {"AviH264Aac", VX_STREAM_AVI, kBothRoads, AviWithAac},
    {"AviMpeg4Mp3", VX_STREAM_AVI, kBothRoads,
     [] { return Avi("-c:v mpeg4 -q:v 12 -c:a libmp3lame", VX_ENCODE_MPEG4, VX_ENCODE_MP3); }},
    {"AviJpegPcm", VX_STREAM_AVI, kBothRoads,
     [] { return Avi("-map 1 -map 0 -c:v mjpeg -q:v 24 -c:a pcm_s16le", VX_ENCODE_JPEG, VX_ENCODE_PCM16); }},
    {"AviMpeg2G711", VX_STREAM_AVI, kBothRoads,
     [] { return Avi("-c:v mpeg2video -q:v 12 -c:a pcm_mulaw", VX_ENCODE_MPEG2, VX_ENCODE_G711U); }},
    {"AviTwoAudioTracks", VX_STREAM_AVI, kBothRoads, AviWithTwoAac},
    {"AviOpenDml", VX_STREAM_AVI, kBothRoads, OpenDml},
    {"WavPcm", VX_STREAM_WAV, kBothRoads, [] { return Wav("-c:a pcm_s16le", VX_ENCODE_PCM16, 4096); }},
    {"WavG711", VX_STREAM_WAV, kBothRoads, [] { return Wav("-c:a pcm_alaw", VX_ENCODE_G711A, 4096); }},
    {"WavImaAdpcm", VX_STREAM_WAV, kBothRoads, [] { return Wav("-c:a adpcm_ima_wav", VX_ENCODE_IMA, 1024); }},
    {"WavUnsized", VX_STREAM_WAV, kBothRoads, [] { return WavOfDataSize(0); }},
    {"WavOversized", VX_STREAM_WAV, kBothRoads, [] { return WavOfDataSize(0x7FFFFFF0); }},
};

} // namespace

Bytes RiffChunk(std::string_view id, const Bytes& body)
{
    return ByteWriter().Text(id).LE32(body.size()).Append(body).Fill(body.size() % 2);
}

Bytes RiffList(std::string_view type, const std::vector<Bytes>& chunks, std::string_view id)
{
    return RiffChunk(id, ByteWriter().Text(type).Append(Concat(chunks)));
}

Bytes WaveFormatBytes(int formatTag, int channels, int sampleRate, int bitsPerSample, int blockAlign)
{
    ByteWriter format;
    format.LE16(formatTag).LE16(channels).LE32(sampleRate).LE32(sampleRate * channels * bitsPerSample / 8);
    return format.LE16(blockAlign).LE16(bitsPerSample);
}

Bytes BitmapInfoBytes(std::string_view compression, const Bytes& codecData)
{
    ByteWriter info;
    info.LE32(40 + codecData.size()).LE32(kClipWidth).LE32(kClipHeight).LE16(1).LE16(24).Text(compression);
    return info.PadTo(40).Append(codecData);
}

Bytes AviVideoStream(std::string_view compression, int rate, int scale)
{
    return RiffList("strl", {StreamHeader("vids", rate, scale), RiffChunk("strf", BitmapInfoBytes(compression))});
}

Bytes AviAudioStream(const Bytes& format)
{
    return RiffList("strl", {StreamHeader("auds", 1, 1), RiffChunk("strf", format)});
}

Bytes AviFile(const std::vector<Bytes>& streams, const std::vector<Bytes>& chunks)
{
    const Bytes header = RiffList("hdrl", {RiffChunk("avih", Bytes(56)), Concat(streams)});
    return RiffList("AVI ", {header, RiffList("movi", chunks)}, "RIFF");
}

} // namespace Tovra::Vexil::Testing
