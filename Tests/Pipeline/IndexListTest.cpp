#include "Pipeline/IndexList.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace Tovra::Vexil::Testing
