#include "Pipeline/IndexList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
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

bool IsKeptPerEntry(size_t at)
{
    const auto within = [at](size_t start, size_t size) { return at >= start && at < start + size; };
    return within(offsetof(FrameInfo, framebody), sizeof(FrameInfo::framebody)) ||
           within(offsetof(FrameInfo, framebodylen), sizeof(FrameInfo::framebodylen)) ||
           within(offsetof(FrameInfo, framedata), sizeof(FrameInfo::framedata)) ||
           within(offsetof(FrameInfo, framedatalen), sizeof(FrameInfo::framedatalen)) ||
           within(offsetof(FrameInfo, millisecond), sizeof(FrameInfo::millisecond)) ||
           within(offsetof(FrameInfo, timestamp), sizeof(FrameInfo::timestamp)) ||
           within(offsetof(FrameInfo, frameseq), sizeof(FrameInfo::frameseq));
}

// Entries share what repeats from frame to frame. A frame that differs from the one before it in any single byte,
// whether the kind, a date field, a key byte or the last byte of the record, must still read back as it came, and so
// must the frame like the first that follows it.
TEST(IndexList, AFrameThatDiffersInAnyOneByteReadsBackWhole)
{
    FrameInfo like = NthFrame(1);
    like.streamtype = kStreamKXAV;
    like.encodetype = kEncodeH264;
    like.year = 2024;
    like.width = 1920;
    like.height = 1080;
    CIndexList list;
    std::vector<FrameInfo> added;
    const auto add = [&](FrameInfo frame) {
        const int n = static_cast<int>(added.size());
        const FrameInfo own = NthFrame(n);
        frame.framebodylen = own.framebodylen;
        frame.framedatalen = own.framedatalen;
        frame.timestamp = own.timestamp;
        frame.frameseq = own.frameseq;
        frame.millisecond = n % 1000;
        IndexInfo index = NthIndex(n);
        ExtKXAVIFrameInfo ext{};
        ASSERT_EQ(list.AddIndex(index, frame, &ext), kOk) << n;
        // The entry does not keep the pointers, which die with the delivery.
        frame.framebody = frame.framedata = nullptr;
        added.push_back(frame);
    };
    // A bit that turns the status into one that is indexed too; in its other bytes it would not be.
    constexpr uint8_t kBit = kStatusBadChecksum;
    for (size_t at = 0; at < sizeof(FrameInfo); ++at) {
        if (IsKeptPerEntry(at) || (at > offsetof(FrameInfo, valid) && at < offsetof(FrameInfo, valid) + 4))
            continue;
        FrameInfo changed = like;
        reinterpret_cast<uint8_t*>(&changed)[at] ^= kBit;
        add(like);
        add(changed);
    }
    add(like);

    for (size_t n = 0; n < added.size(); ++n) {
        IndexInfo index{};
        FrameInfo frame{};
        ASSERT_EQ(list.GetIndex(static_cast<int64_t>(n), index, frame, nullptr), kOk);
        ASSERT_EQ(std::memcmp(&frame, &added[n], sizeof frame), 0) << n;
    }
}

// Frames of one kind but of different streams take turns: the key frames of the KXAV stream keep their extension
// records, the others have none, and the P frames after them take the record of the last KXAV key frame.
TEST(IndexList, KeyFramesOfTwoStreamsTakingTurnsKeepTheirOwnExtensionRecords)
{
    CIndexList list;
    for (int n = 0; n < 12; ++n) {
        FrameInfo frame = NthFrame(n % 4 == 3 ? 1 : 0);
        frame.streamtype = n % 4 == 1 ? kStreamPS : kStreamKXAV;
        frame.frameseq = n;
        IndexInfo index = NthIndex(n);
        ExtKXAVIFrameInfo ext{};
        ext.frameseq = n;
        ASSERT_EQ(list.AddIndex(index, frame, &ext), kOk);
    }
    for (int n = 0; n < 12; ++n) {
        IndexInfo index{};
        FrameInfo frame{};
        ExtKXAVIFrameInfo ext{};
        ext.frameseq = -1;
        ASSERT_EQ(list.GetIndex(n, index, frame, &ext), kOk);
        const int expected = n % 4 == 1 ? -1 : n % 4 == 3 ? n - 1 : n;
        EXPECT_EQ(+ext.frameseq, expected) << n;
    }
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
