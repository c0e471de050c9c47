/*
 * Tests CLogicData as a view that joins bytes kept from earlier calls with the newest chunk and
 * reads like one continuous stream. A chunk comes in either through SetData, which refers to the
 * caller's memory, or through GetRoom and Append, which let the caller write behind the kept
 * bytes. Consume then drops bytes from the front, and CommitTail may follow before the next chunk.
 * The seam is the place where kept and new bytes meet, and the checks cover reading across it,
 * refusing sizes that are too large, and telling the view's own memory from the caller's.
 */
#include "Pipeline/LogicData.h"
#include "Support/ByteWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace Tovra::Vexil::Testing {
namespace {

/// Feeds a chunk either way in: referenced by SetData, or written into the room behind the kept bytes.
void Feed(CLogicData& view, ByteSpan chunk, bool inRoom)
{
    // An ASSERT leaves only this function, so a caller that must stop as well wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    if (!inRoom) {
        ASSERT_EQ(view.SetData(chunk), kOk);
        return;
    }
    // Ten bytes more than needed are requested, so the view has to go by the count given to Append
    // and not by the room it offered.
    const std::span<uint8_t> room = view.GetRoom(chunk.size() + 10);
    ASSERT_EQ(room.size(), chunk.size() + 10);
    std::ranges::copy(chunk, room.begin());
    view.Append(chunk.size());
}

TEST(LogicData, BehavesAsOneRunOfBytesWhosePointersLastTheCall)
{
    const Bytes stream = RandomBytes(3'000'000);
    std::mt19937 random(5);
    CLogicData view;
    size_t consumed = 0;
    for (size_t fed = 0; fed < stream.size();) {
        // The limit is a random power of two, which makes small chunks frequent: a limit of 1
        // gives an empty chunk, and the largest, 1 << 17, gives up to 131071 bytes.
        const Bytes chunk = Slice(stream, fed, random() % (1 << random() % 18));
        fed += chunk.size();
        ASSERT_NO_FATAL_FAILURE(Feed(view, chunk, random() % 2 == 0));
        const int size = view.GetSize();
        ASSERT_EQ(size, fed - consumed);
        // Marks count from the first byte in the view, while GetFramePos reports them from the
        // start of the stream.
        view.SetFrameMarks(1, 0);
        ASSERT_EQ(view.GetFramePos().nStreamStartPos, consumed + 1);
        // The position just behind the last byte is refused even for a length of 0.
        EXPECT_EQ(view.GetData(size, 0), nullptr);
        EXPECT_EQ(view.GetData(0, size + 1), nullptr);

        std::vector<std::pair<size_t, ByteSpan>> handedOut;
        for (int i = 0; i < 3 && size != 0; ++i) {
            const int pos = static_cast<int>(random() % size);
            ASSERT_EQ(view.GetByte(pos), stream[consumed + pos]);
            // Lengths run from 1 to what is left: with 10 bytes and position 7 they are 1 to 3.
            handedOut.emplace_back(consumed + pos, view.GetSpan(pos, random() % (size - pos) + 1));
        }

        const int pos = random() % 2 == 0 ? 0 : static_cast<int>(random() % (size + 1));
        // The chunk is destroyed at the end of the round, so by the next one the bytes left over
        // must no longer depend on it.
        ASSERT_EQ(view.Consume(pos), kOk);
        consumed += pos;
        if (random() % 4 == 0)
            view.CommitTail();
        ASSERT_TRUE(Copy(view.GetRemain()) == Slice(stream, consumed, fed - consumed));
        // Spans taken before Consume and CommitTail still have to show the same bytes after both.
        for (const auto& [offset, bytes] : handedOut)
            ASSERT_TRUE(!bytes.empty() && Copy(bytes) == Slice(stream, offset, bytes.size()));
    }
}

TEST(LogicData, FindsAPatternOnEitherSideOfTheSeamAndAcrossIt)
{
    // HEA at 2 is a false start, and HEAD covers 7 to 10, so seams 8, 9 and 10 cut the pattern in
    // two.
    const Bytes bytes = ByteWriter().Text("..HEA..HEAD...");
    const auto search = [](ByteSpan piece) -> size_t {
        return std::ranges::search(piece, std::string_view("HEAD")).begin() - piece.begin();
    };
    for (size_t seam = 0; seam <= bytes.size(); ++seam) {
        CLogicData view;
        ASSERT_EQ(view.SetData(ByteSpan(bytes).first(seam)), kOk);
        // Nothing is dropped, so the whole first piece stays and the two meet at exactly this
        // seam.
        view.Consume(0);
        ASSERT_EQ(view.SetData(ByteSpan(bytes).subspan(seam)), kOk);
        EXPECT_EQ(view.Find(0, 4, search), 7) << seam;
        EXPECT_EQ(view.Find(8, 4, search), std::nullopt) << seam;
    }
}

TEST(LogicData, BytesBehindTheSeamAreNotCopiedAndARefusalKeepsThoseBefore)
{
    const Bytes bytes = RandomBytes(100);
    CLogicData view;
    ASSERT_EQ(view.SetData(bytes), kOk);
    view.Consume(90);
    // Ten bytes are kept, and adding INT32_MAX to them exceeds an int. The span claims memory that
    // does not exist, so it has to be refused before any of it is read.
    EXPECT_EQ(view.SetData({bytes.data(), INT32_MAX}), kErrOutOfMemory);
    ASSERT_EQ(view.SetData(bytes), kOk);
    EXPECT_EQ(Copy(view.GetSpan(0, 20)), Concat({Slice(bytes, 90), Slice(bytes, 0, 10)}));
    // Position 20 less the 10 kept bytes is index 10 of the caller's array, and the equal address
    // proves that nothing was copied.
    EXPECT_EQ(view.GetData(20, 50), &bytes[10]);
}

TEST(LogicData, RoomThatGetsNoBytesOrIsRefusedLeavesTheViewAsItWas)
{
    const Bytes bytes = RandomBytes(100);
    CLogicData view;
    ASSERT_EQ(view.SetData(bytes), kOk);
    view.Consume(90);
    EXPECT_TRUE(view.GetRoom(INT32_MAX).empty());
    // After a refusal there is no room to fill, so this must change nothing.
    view.Append(INT32_MAX);
    ASSERT_FALSE(view.GetRoom(50).empty());
    view.Append(0);
    EXPECT_EQ(view.GetSize(), 10);
    EXPECT_EQ(view.GetFramePos().nFrameStartPos, 90);
    view.CommitTail();
    EXPECT_EQ(Copy(view.GetRemain()), Slice(bytes, 90));
}

TEST(LogicData, GivesItsOwnBytesToRewriteButNeverTheCallers)
{
    const Bytes bytes = RandomBytes(200);
    CLogicData view;
    ASSERT_EQ(view.SetData(ByteSpan(bytes).first(100)), kOk);
    // These bytes still lie in the caller's const array, so an empty span is the only right
    // answer.
    EXPECT_TRUE(view.GetOwnBytes(view.GetSpan(60, 40), 60).empty());
    view.Consume(60);

    ASSERT_EQ(view.SetData(ByteSpan(bytes).subspan(100, 50)), kOk);
    const ByteSpan kept = view.GetSpan(0, 40);
    EXPECT_EQ(view.GetOwnBytes(kept).data(), kept.data());
    EXPECT_TRUE(view.GetOwnBytes(view.GetSpan(50, 10)).empty());
    // The first 100 bytes left 40 behind, so positions 30 to 49 lie across the seam and can be
    // contiguous only in a copy that the view owns.
    const ByteSpan joined = view.GetSpan(30, 20);
    EXPECT_EQ(view.GetOwnBytes(joined).data(), joined.data());
    // The second argument asks for up to that many bytes in front. The end stays where it was, and
    // no more than the 60 consumed and 40 kept bytes can come back.
    const std::span<uint8_t> widened = view.GetOwnBytes(kept, 1000);
    EXPECT_EQ(widened.data() + widened.size(), kept.data() + kept.size());
    EXPECT_LE(widened.size(), 100U) << "in front only what the first call finished";
    view.Consume(50);

    const std::span<uint8_t> room = view.GetRoom(30);
    ASSERT_EQ(room.size(), 30U);
    std::ranges::copy(Slice(bytes, 150, 30), room.begin());
    view.Append(room.size());
    // The view now starts at stream offset 110, so position 40 is offset 150, and five bytes in
    // front make it 145.
    const ByteSpan read = view.GetSpan(40, 30);
    EXPECT_EQ(Copy(view.GetOwnBytes(read, 5)), Slice(bytes, 145, 35));
}

// The kernel copies a read fastest to an address at the same place in a page as the file offset, and moving what is
// kept costs as much as it is long.
// Few kept bytes go back to the front before each block, so that blocks are read into memory that is still cached;
// many stay where they are until the room behind them runs out.
TEST(LogicData, ReadsIntoRoomInStepWithThePageCacheAndMovesOnlyFewKeptBytesEachTime)
{
    // The five bytes beyond whole pages shift the file offset within its page from block to block,
    // so a fixed address cannot stay in step.
    constexpr size_t kBlock = 3 * 4096 + 5;
    struct Case {
        int leastKept, mostKept;
        bool movesEachTime;
    };
    for (const Case& test : {Case{0, 1000, true}, Case{2000, 4000, false}}) {
        SCOPED_TRACE(test.leastKept);
        std::mt19937 random(7);
        CLogicData view;
        int moves = 0;
        const uint8_t* lastKept = nullptr;
        const uint8_t* firstRoom = nullptr;
        for (int64_t fed = 0; fed < int64_t{kBlock} * 64; fed += kBlock) {
            const std::span<uint8_t> room = view.GetRoom(kBlock);
            ASSERT_EQ(room.size(), kBlock);
            // An address that differs from the one noted after the last CommitTail means that
            // GetRoom moved the kept bytes.
            if (view.GetSize() != 0 && view.GetData(0, 1) != lastKept)
                ++moves;
            // Growing may put the bytes elsewhere; they are in step again once they next move.
            const uintptr_t inPage = (reinterpret_cast<uintptr_t>(room.data()) - static_cast<uintptr_t>(fed)) % 4096;
            // The first eight blocks are left out, as the memory may still be growing.
            if (fed >= int64_t{kBlock} * 8) {
                EXPECT_EQ(inPage, 0U) << fed;
                // Within a page and a front room of where the first such block went.
                if (test.movesEachTime) {
                    firstRoom = firstRoom ? firstRoom : room.data();
                    EXPECT_LT(std::abs(room.data() - firstRoom), 2 * 4096) << fed;
                }
            }
            // Nothing is written into the room, because this test compares addresses and not
            // contents.
            view.Append(kBlock);
            const auto keep = static_cast<int>(test.leastKept + random() % (test.mostKept - test.leastKept));
            ASSERT_EQ(view.Consume(view.GetSize() - keep), kOk);
            view.CommitTail();
            // With nothing kept this is null, which the size check in the next round skips.
            lastKept = view.GetData(0, 1);
        }
        EXPECT_EQ(moves > 64 / 2, test.movesEachTime) << moves;
    }
}

} // namespace
} // namespace Tovra::Vexil::Testing
