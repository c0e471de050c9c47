#include "Formats/AudioFileSamples.h"

namespace Tovra::Vexil::Testing {
namespace {

// A frame carries the time at its end, counted in whole milliseconds a frame, and its number from 1.

Track MpegAudioTrack(const std::string& path, int samplesPerFrame, int sampleRate)
{
    const int frameMs = samplesPerFrame * 1000 / sampleRate;
    return Track{AudioPackets(path), VX_ENCODE_MP3}.Timed(frameMs, frameMs).Numbered(1).Sound().Sampled(sampleRate, 1);
}

Content Mp3()
{
    const std::string path = Ffmpeg(kAudioInput + " -c:a libmp3lame -ar 44100 -write_xing 0", "mp3");
    return {ReadFile(path), {}, MpegAudioTrack(path, 1152, 44100)};
}

/// MPEG-2.5 layer III, at the input's 8 kHz.
Content UntaggedMp3()
{
    const std::string path = Ffmpeg(kAudioInput + " -id3v2_version 0 -write_xing 0", "mp3");
    return {ReadFile(path), {}, MpegAudioTrack(path, 576, 8000)};
}

/// MPEG-2 layer II.
Content Mp2()
{
    const std::string path = Ffmpeg(kAudioInput + " -c:a mp2 -ar 22050", "mp2");
    return {ReadFile(path), {}, MpegAudioTrack(path, 1152, 22050)};
}

Track AdtsTrack()
{
    constexpr int kFrameMs = 1024 * 1000 / 8000;
    return Track{AacClip(), VX_ENCODE_AAC}.Timed(kFrameMs, kFrameMs).Numbered(1).Sound().Sampled(8000, 1);
}

Content Adts()
{
    return {Concat(AacClip()), {}, AdtsTrack()};
}

Content HlsSegment()
{
    return {Concat({HlsTag(0x1FFF15080), Concat(AacClip())}), {}, AdtsTrack()};
}

const SampleRows kRows{
    {"Mp3", VX_STREAM_MP3, kFileRoad, Mp3},
    {"Mp3_Untagged", VX_STREAM_MP3, kFileRoad, UntaggedMp3},
    {"Mp2", VX_STREAM_MP3, kFileRoad, Mp2},
    {"Adts", VX_STREAM_AAC, kFileRoad, Adts},
    {"Adts_HlsSegment", VX_STREAM_AAC, kFileRoad, HlsSegment},
};

} // namespace

Bytes HlsTag(uint64_t timestamp)
{
    const Bytes frame =
        ByteWriter().Text("com.apple.streaming.transportStreamTimestamp").U8(0).BE64(timestamp & 0x1FFFFFFFF);
    // Both sizes are synchsafe in version 4; these are below 0x80.
    const Bytes frames = ByteWriter().Text("PRIV").BE32(frame.size()).BE16(0).Append(frame);
    return ByteWriter().Text("ID3").U8(4).U8(0).U8(0).BE32(frames.size()).Append(frames);
}

} // namespace Tovra::Vexil::Testing
