#include "AVTool/SampleFormat.h"

#include "AVTool/MpegAudio.h"
#include "Tools/ByteOrder.h"

#include <gtest/gtest.h>

#include <vector>

namespace Tovra::Vexil {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(SampleFormat, FindsATypeOnlyBehindASizeField)
{
    EXPECT_EQ(FindFourcc(FourCC("esds"), Bytes{0, 0, 0, 8, 'e', 's', 'd', 's'}), 0U);
    EXPECT_EQ(FindFourcc(FourCC("esds"), Bytes{'e', 's', 'd', 's', 0, 0, 'e', 's', 'd', 's'}), 2U);
    EXPECT_FALSE(FindFourcc(FourCC("esds"), Bytes{0, 0, 8, 'e', 's', 'd', 's', 0}));
}

TEST(SampleFormat, RewritesLengthsUpToTheFirstBadOne)
{
    const std::pair<Bytes, Bytes> cases[] = {
        {{0, 0, 0, 2, 7, 8, 0, 0, 0, 2, 9, 9}, {0, 0, 0, 1, 7, 8, 0, 0, 0, 1, 9, 9}},
        {{0, 0, 0, 2, 7, 8, 0, 0, 0, 3, 9, 9}, {0, 0, 0, 1, 7, 8, 0, 0, 0, 3, 9, 9}},
        {{0, 0, 0, 0, 0, 0, 0, 2, 7, 8}, {0, 0, 0, 0, 0, 0, 0, 2, 7, 8}},
        {{0, 0, 0, 2, 7, 8, 0, 0}, {0, 0, 0, 1, 7, 8, 0, 0}},
    };
    for (auto [sample, expected] : cases) {
        AvccToAnnexB(sample);
        EXPECT_EQ(sample, expected);
    }
}

TEST(MpegAudio, MeasuresFrames)
{
    const struct {
        const char* name;
        Bytes header;
        int sampleRate;
        uint32_t length;
    } cases[] = {
        {"MPEG-1 Layer I, padded", {0xFF, 0xFF, 0x12, 0}, 44100, 36},
        {"MPEG-1 Layer II", {0xFF, 0xFD, 0xC4, 0}, 48000, 768},
        {"MPEG-1 Layer III, padded", {0xFF, 0xFB, 0x92, 0}, 44100, 418},
        {"MPEG-2 Layer I", {0xFF, 0xF7, 0xE8, 0}, 16000, 768},
        {"MPEG-2 Layer III", {0xFF, 0xF3, 0x84, 0}, 24000, 192},
        {"MPEG-2.5 Layer III", {0xFF, 0xE3, 0x18, 0}, 8000, 72},
        {"free format", {0xFF, 0xFB, 0x02, 0}, 44100, 0},
        {"reserved rate", {0xFF, 0xFB, 0x9C, 0}, 0, 0},
        {"reserved layer", {0xFF, 0xF9, 0x90, 0}, 44100, 0},
    };
    for (const auto& row : cases) {
        const MpegAudioHeader header = ReadMpegAudioHeader(row.header).value();
        EXPECT_TRUE(header.hasSyncword) << row.name;
        EXPECT_EQ(header.SampleRate(), row.sampleRate) << row.name;
        EXPECT_EQ(header.FrameLength(), row.length) << row.name;
    }
}

} // namespace
} // namespace Tovra::Vexil
