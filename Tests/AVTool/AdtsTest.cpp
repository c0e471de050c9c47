#include "AVTool/Adts.h"

#include <gtest/gtest.h>
#include <vector>

namespace Tovra::Vexil {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(Adts, BuildsAHeaderFromAnAudioSpecificConfig)
{
    const struct {
        Bytes config;
        size_t payload;
        std::optional<AdtsHeaderBytes> header;
    } cases[] = {
        {{0x12, 0x10}, 100, {{0xFF, 0xF1, 0x50, 0x80, 0x0D, 0x7F, 0xFC}}},
        {{0x12, 0x10}, 2041, {{0xFF, 0xF1, 0x50, 0x81, 0x00, 0x1F, 0xFC}}},
        {{0x09, 0xB0}, 8184, {{0xFF, 0xF1, 0x0D, 0x83, 0xFF, 0xFF, 0xFC}}},                // Main, 48 kHz, 5.1
        {{0x2B, 0x11, 0x88}, 1, {{0xFF, 0xF1, 0x58, 0x80, 0x01, 0x1F, 0xFC}}},             // HE-AAC on a 24 kHz core
        {{0x17, 0x80, 0x1F, 0x40, 0x08}, 1, {{0xFF, 0xF1, 0x60, 0x40, 0x01, 0x1F, 0xFC}}}, // 16000 Hz, spelt out
        {{0x12, 0x10}, 8185, std::nullopt},
        {{0x12}, 100, std::nullopt},
    };
    for (const auto& row : cases)
        EXPECT_EQ(BuildAdtsHeader(row.config, row.payload), row.header);
}

TEST(Adts, RewritingTheLengthKeepsTheOtherFields)
{
    AdtsHeaderBytes bytes{0xFF, 0xF8, 0x8D, 0x7F, 0xFF, 0xE4, 0x8E};
    ASSERT_TRUE(SetAdtsPayloadLength(bytes, 4000));
    const AdtsHeader header = ReadAdtsHeader(bytes).value();
    EXPECT_TRUE(header.hasSyncword && header.mpeg2 && !header.protectionAbsent && header.layer == 0);
    EXPECT_EQ(header.config.objectType, 3);
    EXPECT_EQ(header.config.SampleRate(), 48000);
    EXPECT_EQ(header.config.channelConfiguration, 5);
    EXPECT_EQ(header.frameLength, 4007U);
    EXPECT_EQ(ReadAdtsFrameLength(bytes), 4007U);
    EXPECT_EQ(header.bufferFullness, 0x123U);
    EXPECT_EQ(header.rawDataBlocks, 3);
}

TEST(Adts, AReservedIndexKeepsTheSampleRate)
{
    FrameInfo frame{};
    EXPECT_EQ(GetADTSAudioInfo(Bytes{0xFF, 0xF1, 0x50, 0x80, 0, 0, 0}, frame), kOk);
    EXPECT_EQ(+frame.channels, 2);
    EXPECT_EQ(GetADTSAudioInfo(Bytes{0xFF, 0xF1, 0x74, 0x40, 0, 0, 0}, frame), kOk);
    EXPECT_EQ(GetADTSAudioInfo(Bytes{0xFF, 0xF1, 0x4C, 0x80, 0, 0}, frame), kErrBadParameter);
    EXPECT_EQ(+frame.samplespersec, 44100);
    EXPECT_EQ(+frame.channels, 1);
}

} // namespace
} // namespace Tovra::Vexil
