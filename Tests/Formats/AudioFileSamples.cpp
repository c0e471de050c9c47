#include "Support/Samples.h"

namespace Tovra::Vexil::Testing {
namespace {

// A frame carries the time at its end, counted in whole milliseconds a frame, and its number from 1.

Content Mp3()
{
    constexpr int kFrameMs = 1152 * 1000 / 44100;
    const std::string path = Ffmpeg(kAudioInput + " -c:a libmp3lame -ar 44100 -write_xing 0", "mp3");
    return {ReadFile(path),
            {},
            Track{AudioPackets(path), VX_ENCODE_MP3}.Timed(kFrameMs, kFrameMs).Numbered(1).Sound().Sampled(44100, 1)};
}

Content Adts()
{
    constexpr int kFrameMs = 1024 * 1000 / 8000;
    return {Concat(AacClip()),
            {},
            Track{AacClip(), VX_ENCODE_AAC}.Timed(kFrameMs, kFrameMs).Numbered(1).Sound().Sampled(8000, 1)};
}

const SampleRows kRows{
    {"Mp3", VX_STREAM_MP3, kFileRoad, Mp3},
    {"Adts", VX_STREAM_AAC, kFileRoad, Adts},
};

} // namespace
} // namespace Tovra::Vexil::Testing
