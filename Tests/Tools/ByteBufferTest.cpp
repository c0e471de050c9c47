/*
 * Drives CByteBuffer and CBlockList with patterned bytes and checks what survives growth, refusal
 * and reuse. A buffer collects bytes, and Adopt then hands its block to a list and leaves the
 * buffer empty. FreeAll ends a round, after which the same list takes new blocks.
 */
#include "Tools/ByteBuffer.h"

#include <gmock/gmock.h>

#include <malloc.h>

namespace Tovra::Vexil {
namespace {

using testing::Each;

TEST(ByteBuffer, GrowsOnceToTheCapacityOfTheRule)
{
    const std::pair<size_t, uint32_t> cases[] = {{10, 16384}, {20000, 32768}, {262144, 262144}, {300000, 327680}};
    for (const auto& [length, capacity] : cases) {
        CByteBuffer buffer;
        ASSERT_EQ(buffer.Append(std::vector<uint8_t>(length)), kOk);
        EXPECT_EQ(buffer.GetCapacity(), capacity);
        // One byte more than the free room, 16375 for the first case, must be refused without
        // growing.
        EXPECT_EQ(buffer.TryAppend(std::vector<uint8_t>(capacity - length + 1)), kErrBufferOverflow);
        EXPECT_EQ(buffer.GetLength(), length);
    }
}

TEST(ByteBuffer, KeepOldKeepsEveryEarlierBlock)
{
    CByteBuffer buffer;
    std::vector<std::vector<uint8_t>> pieces;
    std::vector<ByteSpan> handedOut;
    for (uint8_t value = 1; value <= 8; ++value) {
        ASSERT_EQ(buffer.Append(pieces.emplace_back(100000, value), true), kOk);
        handedOut.push_back(buffer.Bytes().last(100000));
    }
    // Compared only after the last append, so spans taken before a growth must still point at live
    // bytes.
    for (size_t i = 0; i < pieces.size(); ++i)
        EXPECT_TRUE(std::ranges::equal(handedOut[i], pieces[i]));
}

TEST(ByteBuffer, AFailedGrowthKeepsTheContent)
{
    CByteBuffer buffer;
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_EQ(buffer.Append(bytes), kOk);
    // The span claims far more than its 3 bytes, so the refusal must come before any copying. With
    // the 3 bytes held, the total is 4294967297, which would wrap to 1 in 32 bits.
    EXPECT_EQ(buffer.Append({bytes, UINT32_MAX - 1}), kErrOutOfMemory);
    EXPECT_TRUE(std::ranges::equal(buffer.Bytes(), bytes));
}

TEST(BlockList, KeepsCopiedAndAdoptedBytesApart)
{
    CBlockList blocks;
    CByteBuffer buffer;
    EXPECT_EQ(blocks.AddCopy({}), nullptr);
    for (int round = 0; round < 2; ++round) {
        std::vector<std::span<uint8_t>> kept;
        for (const size_t length : {10, 50000, 4096, 20}) {
            // The fill value is the block's index, which the loop below expects back.
            ASSERT_EQ(buffer.Append(std::vector<uint8_t>(length, static_cast<uint8_t>(kept.size()))), kOk);
            kept.emplace_back(blocks.Adopt(buffer), length);
            EXPECT_TRUE(buffer.IsEmpty());
        }
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_THAT(std::vector(kept[i].begin(), kept[i].end()), Each(i));
        blocks.FreeAll();
    }
}

TEST(BlockList, KeepsLittleOfWhatEarlierRoundsNeeded)
{
    // Large blocks may be mapped outside the heap, so both counters are added.
    const auto allocated = [] { return static_cast<int64_t>(mallinfo2().uordblks + mallinfo2().hblkhd); };
    const int64_t before = allocated();
    CBlockList blocks;
    const auto adopt = [&](size_t length) {
        CByteBuffer buffer;
        return buffer.Resize(length) == kOk && blocks.Adopt(buffer);
    };
    // Each round stops short of the large block of the round before.
    for (int smallBlocks = 10; smallBlocks > 0; --smallBlocks) {
        for (int i = 0; i < smallBlocks; ++i)
            ASSERT_TRUE(adopt(5000));
        ASSERT_TRUE(adopt(7'000'000));
        blocks.FreeAll();
    }
    // Ten large blocks would come to 70000000 bytes; the limit has room for one.
    EXPECT_LT(allocated() - before, 9'000'000);
}

} // namespace
} // namespace Tovra::Vexil
