#include "Pipeline/IndexList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Tovra::Vexil::Testing {
namespace {

/// Every third frame is a key frame; offsets pass 4 GiB.
FrameInfo NthFrame(int n)
{
    FrameInfo frame{};
    frame.frametype = kFrameVideo;
    frame.framesubtype = n % 3 == 0 ? kSubtypeI : kSubtypeP;
    frame.valid = kStatusOk;
    frame.framedatalen = 100 + n;
    frame.framebodylen = 90 + n;
    frame.timestamp = 40 * n;
    frame.frameseq = n;
    return frame;
}

IndexInfo NthIndex(int n)
{
    return {.bodyoffset = (int64_t{n} << 20) + 10, .fileoffset = int64_t{n} << 20, .fileindex = -1, .reserved = {}};
}

TEST(IndexList, KeepsEveryEntryOfALongRecording)
{
    constexpr int kFrames = 5000;
    CIndexList list;
    for (int n = 0; n < kFrames; ++n) {
        IndexInfo index = NthIndex(n);
        ASSERT_EQ(list.AddIndex(index, NthFrame(n), nullptr), kOk);
        ASSERT_EQ(index.fileindex, n);
    }

    for (int n = 0; n < kFrames; ++n) {
        IndexInfo index{};
        FrameInfo frame{};
        ASSERT_EQ(list.GetIndex(n, index, frame, nullptr), kOk);
        const FrameInfo expected = NthFrame(n);
        ASSERT_EQ(index.fileoffset, NthIndex(n).fileoffset) << n;
        ASSERT_EQ(index.bodyoffset, NthIndex(n).bodyoffset) << n;
        ASSERT_EQ(frame.framesubtype, expected.framesubtype) << n;
        ASSERT_EQ(frame.framedatalen, expected.framedatalen) << n;
        ASSERT_EQ(frame.framebodylen, expected.framebodylen) << n;
        ASSERT_EQ(frame.timestamp, expected.timestamp) << n;
        ASSERT_EQ(frame.frameseq, expected.frameseq) << n;
    }
    IndexInfo index{};
    FrameInfo frame{};
    EXPECT_EQ(list.GetIndex(kFrames, index, frame, nullptr), kErrNoSuchIndex);

    int count = 0;
    ASSERT_EQ(list.GetIndexCount(kMaskVideoI, count), kOk);
    EXPECT_EQ(count, (kFrames + 2) / 3);
    std::vector<IndexInfo> keys(count);
    ASSERT_EQ(list.GetAllIndex(kMaskVideoI, keys.data(), nullptr, count, count), kOk);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(keys[i].fileindex, 3 * i);
}

// The appending thread takes the lock only when what readers walk grows; a reader must still see each counted entry
// whole, and the extension record of each key frame. Kinds change now and then, so that new shared records are made.
TEST(IndexList, ReadsFromAnotherThreadSeeWholeEntriesDuringTheAppends)
{
    constexpr int kFrames = 5000;
    const auto frameOf = [](int n) {
        FrameInfo frame = NthFrame(n);
        frame.streamtype = kStreamKXAV;
        frame.width = 16 * (n / 700);
        return frame;
    };
    CIndexList list;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        for (int64_t read = 0; !done || read < kFrames; ++read) {
            int count = 0;
            ASSERT_EQ(list.GetIndexCount(kMaskAll, count), kOk);
            if (count == 0) {
                read = -1;
                continue;
            }
            const int n = static_cast<int>(read % count);
            IndexInfo index{};
            FrameInfo frame{};
            ExtKXAVIFrameInfo ext{};
            ASSERT_EQ(list.GetIndex(n, index, frame, &ext), kOk);
            const FrameInfo expected = frameOf(n);
            ASSERT_EQ(index.fileoffset, NthIndex(n).fileoffset) << n;
            ASSERT_EQ(+frame.frameseq, n);
            ASSERT_EQ(+frame.width, +expected.width) << n;
            ASSERT_EQ(+ext.frameseq, n - n % 3) << n;
        }
    });
    for (int n = 0; n < kFrames; ++n) {
        IndexInfo index = NthIndex(n);
        ExtKXAVIFrameInfo ext{};
        ext.frameseq = n;
        ASSERT_EQ(list.AddIndex(index, frameOf(n), &ext), kOk);
    }
    done = true;
    reader.join();
}

} // namespace
} // namespace Tovra::Vexil::Testing
