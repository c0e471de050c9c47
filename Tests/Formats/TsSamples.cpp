#include "Formats/TsSamples.h"

#include "Support/Samples.h"

namespace Tovra::Vexil::Testing {
namespace {

constexpr size_t kMaxPayload = kTsPacket - 4;

/// With one audio frame in each PES packet, as ffprobe lists them.
std::string TsFile(const std::string& codecs)
{
    return Ffmpeg(kVideoInput + kAudioInput + "-g 10 -pes_payload_size 0 " + codecs, "ts");
}

/// Each audio stream counts its frames from 1.
Track AudioTrack(const std::string& path, int audioType, int sampleRate, int channels = 1, int stream = 0)
{
    return Track{AudioPackets(path, Clock::kPresentation, stream), audioType}.Numbered(1).Sound().Sampled(sampleRate,
                                                                                                          channels);
}

/// Frames carry their presentation time and a count of their kind from 1; the rate comes from the steps of the times.
Content ContentOf(const std::string& path, int videoType, int audioType, int sampleRate = 8000, int channels = 1)
{
    return {ReadFile(path),
            ClipTrack(VideoPackets(path, Clock::kPresentation), videoType).Numbered(1).Sound().Rated(kClipRate),
            AudioTrack(path, audioType, sampleRate, channels)};
}

Content H264WithAac()
{
    return ContentOf(H264TsFile(), VX_ENCODE_H264, VX_ENCODE_AAC);
}

/// At a constant rate, with null packets and packets that hold only a clock reference. The sample rate and the
/// channels come from the MPEG audio headers, as ffprobe lists them.
Content Mpeg2WithMp2()
{
    return ContentOf(TsFile("-c:v mpeg2video -q:v 16 -bf 2 -c:a mp2 -ar 32000 -ac 2 -b:a 64k -muxrate 700k"),
                     VX_ENCODE_MPEG2, VX_ENCODE_MP2, 32000, 2);
}

/// Layer III under the stream type of all MPEG audio.
Content H264WithMp3()
{
    return ContentOf(TsFile("-c:v libx264 -sc_threshold 0 -c:a libmp3lame -ar 22050"), VX_ENCODE_H264, VX_ENCODE_MP3,
                     22050);
}

Content Mpeg4WithAac()
{
    return ContentOf(TsFile("-c:v mpeg4 -q:v 12 -c:a aac -b:a 16k"), VX_ENCODE_MPEG4, VX_ENCODE_AAC);
}

/// Three audio streams in one program, as broadcasts carry their languages.
Content H264WithThreeMp2()
{
    const auto tone = [](int frequency) {
        return " -f lavfi -i sine=frequency=" + std::to_string(frequency) + ":sample_rate=8000:duration=0.8 ";
    };
    const std::string path = Ffmpeg(kVideoInput + kAudioInput + tone(660) + tone(880) +
                                        "-map 0:v -map 1:a -map 2:a -map 3:a -g 10 -pes_payload_size 0 -c:v libx264 "
                                        "-sc_threshold 0 -c:a mp2 -ar 16000 -b:a 32k",
                                    "ts");
    Content content = ContentOf(path, VX_ENCODE_H264, VX_ENCODE_MP2, 16000);
    for (const int stream : {1, 2})
        content.moreAudio.push_back(AudioTrack(path, VX_ENCODE_MP2, 16000, 1, stream));
    return content;
}

/// As cameras write it: a clock in the PMT, G.711, and each picture in two PES packets with the audio between them.
Content H265FromCamera()
{
    constexpr size_t kFirstPart = 150;
    Content content{
        .video = ClipTrack(H265Clip(), VX_ENCODE_H265).Timed(0, kClipFrameMs).Numbered(1).Sound().Rated(kClipRate),
        .audio = Track{G711Clip(), VX_ENCODE_G711A}.Timed(0, kClipFrameMs).Numbered(1).Sound().Sampled(8000, 1)};
    TsWriter ts;
    TimeInfo clock{2018, 5, 20, 10, 30, 0, 0};
    std::vector<TimeInfo> clocks; ///< In force as each picture begins.
    for (uint8_t i = 0; i < kClipFrames; ++i) {
        const Packet& picture = content.video.packets[i];
        if (picture.subtype == VX_SUBTYPE_I) {
            ts.Tables({0x24, 0x90}, {0xFF, 6, 18, 5, 20, 10, 30, i});
            clock.second = i;
        }
        clocks.push_back(clock);
        ts.Pes(TsWriter::kFirstPid, Slice(picture.bytes, 0, kFirstPart), 90 * kClipFrameMs * i);
        ts.Pes(TsWriter::kFirstPid + 1, content.audio.packets[i].bytes, 90 * kClipFrameMs * i);
        if (picture.bytes.size() > kFirstPart)
            ts.Pes(TsWriter::kFirstPid, Slice(picture.bytes, kFirstPart));
    }
    // A clock dates the frames delivered after it, and a frame leaves when the next one begins: the frame before a
    // table already takes its clock.
    for (Track* track : {&content.video, &content.audio}) {
        for (size_t i = 0; i < kClipFrames; ++i)
            track->packets[i].date = clocks[std::min<size_t>(i + 1, kClipFrames - 1)];
    }
    content.bytes = ts.Get();
    return content;
}

const SampleRows kRows{
    {"TsH264", VX_STREAM_TS, kBothRoads, H264WithAac},
    {"TsMpeg2", VX_STREAM_TS, kBothRoads, Mpeg2WithMp2},
    {"TsMpeg4", VX_STREAM_TS, kBothRoads, Mpeg4WithAac},
    {"TsMp3", VX_STREAM_TS, kBothRoads, H264WithMp3},
    {"TsThreeAudioStreams", VX_STREAM_TS, kBothRoads, H264WithThreeMp2},
    {"TsH265Camera", VX_STREAM_TS, kBothRoads, H265FromCamera},
};

} // namespace

std::string H264TsFile()
{
    return TsFile("-c:v libx264 -sc_threshold 0 -c:a aac -b:a 16k");
}

TsWriter& TsWriter::Tables(const std::vector<uint8_t>& streamTypes, const Bytes& programInfo)
{
    Section(0, 0, ByteWriter().BE16(kProgram).BE16(0xE000 | kPmtPid));

    ByteWriter map;
    map.BE16(0xE000 | kFirstPid).BE16(0xF000 | programInfo.size()).Append(programInfo);
    int pid = kFirstPid;
    for (const uint8_t streamType : streamTypes)
        map.U8(streamType).BE16(0xE000 | pid++).BE16(0xF003).Append({0x52, 1, 0});
    Section(kPmtPid, 2, map);
    return *this;
}

/// Behind a pointer field that skips one byte, and with a CRC of zeros.
void TsWriter::Section(int pid, uint8_t tableId, const Bytes& content)
{
    ByteWriter payload;
    payload.Append({1, 0xFF, tableId}).BE16(0xB000 | (content.size() + 9)).BE16(kProgram).Append({0xC1, 0, 0});
    Packets(pid, true, payload.Append(content).BE32(0));
}

TsWriter& TsWriter::Pes(int pid, const Bytes& payload, std::optional<uint32_t> pts)
{
    ByteWriter pes;
    pes.BE32(0x1E0).BE16(0).U8(0x80).U8(pts ? 0x80 : 0).U8(5);
    if (pts)
        pes.U8(0x21 | *pts >> 30 << 1).BE16(*pts >> 15 << 1 | 1).BE16(*pts << 1 | 1);
    return Packets(pid, true, pes.PadTo(14, 0xFF).Append(payload));
}

TsWriter& TsWriter::Packets(int pid, bool unitStart, const Bytes& payload)
{
    for (size_t pos = 0; pos < payload.size(); pos += kMaxPayload) {
        const auto piece = std::span(payload).subspan(pos, std::min(kMaxPayload, payload.size() - pos));
        const size_t stuffing = kMaxPayload - piece.size();
        m_bytes.U8(0x47).BE16((unitStart && pos == 0 ? 0x4000 : 0) | pid);
        m_bytes.U8((stuffing != 0 ? 0x30 : 0x10) | m_counters[pid]++ % 16);
        if (stuffing > 0)
            m_bytes.U8(stuffing - 1);
        if (stuffing > 1)
            m_bytes.U8(0).Fill(stuffing - 2, 0xFF);
        m_bytes.Append(piece);
    }
    return *this;
}

} // namespace Tovra::Vexil::Testing
