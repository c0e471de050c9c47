/*
 * Reads small byte arrays with CByteReader and BitReader and checks values, positions and
 * behaviour at the end of the data. The byte reader refuses what does not fit, while the bit
 * reader carries on with ones and reports the overrun.
 */
#include "Tools/BitReader.h"
#include "Tools/ByteReader.h"

#include <gtest/gtest.h>

namespace Tovra::Vexil {
namespace {

TEST(ByteReader, AShortReadChangesNothing)
{
    const uint8_t bytes[] = {1, 2, 3, 0xFF, 0xFF};
    CByteReader reader(bytes);
    EXPECT_EQ(reader.Take(6), nullptr);
    // Adding this count to the position would wrap, so the test must be made against the bytes
    // left.
    EXPECT_FALSE(reader.Skip(UINT64_MAX));
    EXPECT_EQ(reader.GetUInt24(), 0x030201U);

    uint32_t word = 7;
    EXPECT_FALSE(reader.ReadUInt32(word));
    EXPECT_EQ(word, 7U);
    int16_t half = 0;
    EXPECT_TRUE(reader.ReadInt16(half));
    EXPECT_EQ(half, -1);
    EXPECT_EQ(reader.GetUInt8(), 0);
    EXPECT_EQ(reader.Position(), 5U);
}

TEST(ByteReader, ANestedReaderEndsWithItsStructure)
{
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    CByteReader reader(bytes);
    auto nested = reader.TakeReader(3);
    ASSERT_TRUE(nested);
    uint32_t value = 0;
    // The array holds five bytes, but the nested reader may see only its three.
    EXPECT_FALSE(nested->ReadBE32(value));
    uint16_t half = 0;
    EXPECT_TRUE(nested->ReadBE16(half));
    EXPECT_EQ(half, 0x1234);
    EXPECT_FALSE(reader.TakeReader(3));
    // LoadLE16 yields 0x3412, yet bits count from the top of the first byte: 0x1234 without its
    // first four bits is 0x234.
    EXPECT_EQ(ExtractBits16(LoadLE16(bytes), 4, 16), 0x234);
}

TEST(BitReader, ReadsExpGolombCodes)
{
    // 1 010 00111 00100 00101, then padding.
    const uint8_t bytes[] = {0b1010'0011, 0b1001'0000, 0b1010'0000};
    BitReader bits(bytes);
    EXPECT_EQ(bits.ReadUE(), 0U);
    EXPECT_EQ(bits.ReadUE(), 1U);
    EXPECT_EQ(bits.ReadUE(), 6U);
    EXPECT_EQ(bits.ReadSE(), 2);
    EXPECT_EQ(bits.ReadSE(), -2);
    bits.ByteAlign();
    // The codes take 19 bits, and aligning moves on to 24.
    EXPECT_EQ(bits.GetBitPos(), 24U);

    const uint8_t zeros[12] = {};
    EXPECT_EQ(BitReader(zeros).ReadUE(), UINT32_MAX);
}

TEST(BitReader, OnesFollowTheData)
{
    const uint8_t bytes[] = {0x80, 0x00};
    BitReader bits(bytes);
    EXPECT_EQ(bits.ReadBit(), 1U);
    EXPECT_EQ(bits.ReadBits(0), 0U);
    // Fifteen zeros remain, followed by 17 ones.
    EXPECT_EQ(bits.ReadBits(32), 0x1FFFFU);
    EXPECT_TRUE(bits.Overran());
    EXPECT_EQ(bits.GetBitPos(), 33U);
}

} // namespace
} // namespace Tovra::Vexil
