#include "AVTool/AudioDuration.h"

#include <gtest/gtest.h>

#include <vector>

namespace Tovra::Vexil {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Frames(Bytes header, size_t frameSize, int count)
{
    header.resize(frameSize);
    Bytes frames;
    while (count-- > 0)
        frames.insert(frames.end(), header.begin(), header.end());
    return frames;
}

TEST(AudioDuration, FollowsTheCodec)
{
    const struct {
        const char* name;
        int encodeType;
        int sampleRate;
        Bytes body;
        double ms;
    } cases[] = {
        {"PCM", kEncodePCM16, 8000, Bytes(640), 40},
        {"G.711", kEncodeG711U, 8000, Bytes(320), 40},
        {"more than 2^32 / 1000 bytes", kEncodeG711A, 8000, Bytes(4800000), 600000},
        {"no rate", kEncodeG711A, 0, Bytes(320), 0},
        {"no rule", kEncodeAMR, 8000, Bytes(32), 0},
        {"AAC", kEncodeAAC, 16000, Frames({0xFF, 0xF1, 0x50, 0x80, 0x0D, 0x7F}, 107, 2), 128},
        {"ADTS of length 0", kEncodeAAC, 16000, Frames({0xFF, 0xF1}, 7, 3), 64},
        {"MPEG-2 ADTS", kEncodeAAC, 16000, Frames({0xFF, 0xF9, 0x50, 0x80, 0x0D, 0x7F}, 107, 2), 0},
        {"MPEG-1 Layer II, padded", kEncodeMP2, 48000, Frames({0xFF, 0xFD, 0x86}, 385, 3), 72},
        {"MPEG-2 Layer II", kEncodeMP2, 16000, Frames({0xFF, 0xF5, 0x88}, 576, 3), 216},
        {"cut header", kEncodeMP2, 16000, {0xFF}, 0},
    };
    for (const auto& row : cases) {
        FrameInfo frame{.encodetype = row.encodeType, .samplespersec = row.sampleRate};
        frame.SetBody(row.body);
        EXPECT_EQ(GetAudioFrameDuration(frame), row.ms) << row.name;
    }
}

} // namespace
} // namespace Tovra::Vexil
