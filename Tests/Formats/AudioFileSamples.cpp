#include "Support/Samples.h"

namespace Tovra::Vexil::Testing {
namespace {

Content Mp3()
{
    const std::string path = Ffmpeg(kAudioInput + " -c:a libmp3lame -ar 44100 -write_xing 0", "mp3");
    return {ReadFile(path), {}, {AudioPackets(path), VX_ENCODE_MP3}};
}

Content Adts()
{
    return {Concat(AacClip()), {}, {AacClip(), VX_ENCODE_AAC}};
}

const SampleRows kRows{
    {"Mp3", VX_STREAM_MP3, kFileRoad, Mp3},
    {"Adts", VX_STREAM_AAC, kFileRoad, Adts},
};

} // namespace
} // namespace Tovra::Vexil::Testing
