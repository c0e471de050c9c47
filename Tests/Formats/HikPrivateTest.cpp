/*
 * Puts together groups of the Hik private format and checks which frames come out, with which
 * fields, and when. Parse takes the parts in stream order: media information, a group header, then
 * its blocks. The first tests cover how fields are worked out from these three sources. The others
 * cover the release of a group, which depends on its announced block count and on what follows it,
 * and how parsing continues after damage; many of these run byte by byte as well as in one piece.
 */
#include "Formats/HikPrivateSamples.h"

#include <gtest/gtest.h>

namespace Tovra::Vexil::Testing {
namespace {

// It begins with a start code, so its body is expected without the block header.
const Bytes kPicture = ByteWriter().BE32(1).Fill(60, 0x65);
const Bytes kVideo = HikBlock(kHikVideoBlock, kPicture);
const Bytes kAudio = HikBlock(kHikAudioBlock, Bytes(80, 0xD5));

Frames Parse(const std::vector<Bytes>& parts, size_t chunkSize = kWhole)
{
    return ParseStream(Concat(parts), VX_STREAM_HIK_PRIVATE, chunkSize);
}

TEST(HikPrivate, PictureSizeFollowsTheCodeAndTheVideoStandard)
{
    // The same code 0x1003 gives 576 or 480 lines depending on the standard, and 0x1006 is known
    // for one of them only. A value such as 720 << 16 | 1280 holds height and width directly and
    // needs no media information. In the last case the size comes from the media information,
    // although the group has a code too.
    const struct {
        Bytes mediaInfo;
        uint32_t resolution;
        int width, height; // 0: the group is refused.
    } cases[] = {
        {HikMediaInfo(0x1001), 0x1003, 704, 576},
        {HikMediaInfo(0x1002), 0x1003, 704, 480},
        {HikMediaInfo(0x1002), 0x1006, 320, 240},
        {HikMediaInfo(0x1001), 0x1006, 0, 0},
        {HikMediaInfo(0x1003), 0x1001, 0, 0},
        {{}, 720 << 16 | 1280, 1280, 720},
        {HikMediaInfo(0x1001, 0, 0x20020302, 0x1008), 0x1001, 528, 384},
    };
    for (const auto& c : cases) {
        // Names the failing case by its position in the table.
        SCOPED_TRACE(&c - cases);
        const Frames frames = Parse({c.mediaInfo, HikGroupHeader({.resolution = c.resolution}), kVideo});
        ASSERT_EQ(frames.size(), c.width != 0 ? 1U : 0U);
        for (const Frame& frame : frames)
            EXPECT_EQ(std::pair(frame.width, frame.height), std::pair(c.width, c.height));
    }
}

TEST(HikPrivate, FramesTakeTheirFieldsFromMediaInformationGroupAndBlock)
{
    // Years count from 2000, followed by 4 bits of month, 5 of day, 5 of hour and 6 each of minute
    // and second.
    const uint32_t time = 19U << 26 | 2 << 22 | 28 << 17 | 23 << 12 | 59 << 6 | 58;
    // This data has no start code, unlike kPicture.
    const Bytes ownCoding = HikBlock(kHikVideoBlock + VX_SUBTYPE_B, Bytes(30, 0x77), 0x20);
    const Frames frames =
        Parse({HikMediaInfoEx(1, 3), HikMediaInfo(0x1001, 0x1012),
               HikGroupHeader({.blocks = 3, .code = 0x1005, .packedTime = time}), kVideo, ownCoding, kAudio});
    ASSERT_EQ(frames.size(), 3U);
    EXPECT_EQ(Field(frames, &Frame::encodetype), (std::vector<int>{VX_ENCODE_MPEG4, VX_ENCODE_MPEG4, VX_ENCODE_G722}));
    // Pictures and sound are numbered apart, so the audio frame starts again at 1.
    EXPECT_EQ(Field(frames, &Frame::frameseq), (std::vector{1, 2, 1}));
    EXPECT_EQ(Field(frames, &Frame::deinterlace), (std::vector{2, 0, 2}));
    EXPECT_EQ(frames[0].body, kPicture);
    EXPECT_EQ(frames[0].rate, kClipRate);

    const Frame& b = frames[1];
    EXPECT_EQ(b.framesubtype, VX_SUBTYPE_B);
    EXPECT_EQ(b.body, ownCoding) << "without a start code the block header belongs to the body";
    EXPECT_EQ(b.groupmark, 2);
    EXPECT_EQ(std::tuple(b.year, b.month, b.day, b.hour, b.minute, b.second), std::tuple(2019, 2, 28, 23, 59, 58));

    const Frame& a = frames[2];
    // These are the 16 bits and 16 kHz of the second media block; the first says 8 bits and 8 kHz.
    EXPECT_EQ(std::tuple(a.channels, a.bitspersample, a.samplespersec, a.bitspersec), std::tuple(1, 16, 16000, 24000));
}

TEST(HikPrivate, AGroupComesOutWhenAllOfItAnd28MoreBytesAreThere)
{
    StreamRoad road(VX_STREAM_HIK_PRIVATE);
    // Both blocks are complete here, but they are held until the last byte arrives and then come
    // out together.
    EXPECT_EQ(road.Feed(Concat({HikGroupHeader({.blocks = 2}), kVideo, kAudio, Bytes(27)})).size(), 0U);
    EXPECT_EQ(road.Feed(Bytes(1)).size(), 2U);
}

TEST(HikPrivate, ADamagedBlockCostsOnlyItself)
{
    // Keeps the kind and flags of kVideo and replaces the length at byte 16, while the data stays
    // 64 bytes.
    const auto videoOfLength = [](uint32_t length) -> Bytes {
        return ByteWriter().Append(Slice(kVideo, 0, 16)).LE32(length).Append(kPicture);
    };
    // Larger than the picture; larger than any frame; possible, but past the end of the input.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {144 << 16 | 176, 176 * 144 * 3 / 2 + 1}, {30000U << 16 | 30000, 1 << 30}, {144 << 16 | 176, 30000}};
    // A raw 176 by 144 picture takes 38,016 bytes, so the first length is one too many. At 30000
    // by 30000 a raw picture would be larger than 1 << 30, so that length needs a limit of its
    // own. The third, 30000, passes both and fails only because the input is shorter.
    for (const auto& [resolution, length] : cases) {
        for (const size_t chunkSize : {size_t{1}, kWhole}) {
            // The audio behind the damaged block must be found although the block's length cannot
            // be used to reach it.
            const Frames frames = Parse(
                {HikGroupHeader({3, resolution}), kAudio, videoOfLength(length), kAudio, HikGroupHeader({}), kVideo},
                chunkSize);
            EXPECT_EQ(Field(frames, &Frame::data), (std::vector{kAudio, kAudio, kVideo})) << length;
        }
    }
}

TEST(HikPrivate, ABlockOfAnotherKindIsSteppedOverWhole)
{
    // Its data would pass for an audio block and the start of a group.
    const Bytes other = HikBlock(0x2001, Concat({kAudio, Slice(HikGroupHeader({}), 0, 30)}));
    for (const size_t chunkSize : {size_t{1}, kWhole}) {
        // The block that is stepped over counts as one of the three; otherwise the group would
        // still be waiting for another.
        const Frames frames =
            Parse({HikGroupHeader({.blocks = 3}), kVideo, other, kVideo, HikGroupHeader({})}, chunkSize);
        EXPECT_EQ(Field(frames, &Frame::data), (std::vector{kVideo, kVideo}));
    }
}

TEST(HikPrivate, AGroupThatLostBlocksIsDeliveredAtTheNextGroup)
{
    const uint32_t small = 144 << 16 | 176;
    for (const size_t chunkSize : {size_t{1}, size_t{100}, kWhole}) {
        // The first group announces three blocks and has one. The last header has no blocks and
        // just supplies the bytes that the second group waits for.
        const Frames frames = Parse(
            {HikGroupHeader({.blocks = 3}), kVideo, HikGroupHeader({.resolution = small}), kVideo, HikGroupHeader({})},
            chunkSize);
        EXPECT_EQ(Field(frames, &Frame::data), (std::vector{kVideo, kVideo}));
        // The late frame keeps the width of its own group, not the 176 of the header that released
        // it.
        EXPECT_EQ(Field(frames, &Frame::width), (std::vector{kClipWidth, 176}));
    }
}

TEST(HikPrivate, AGroupThatNeverEndsIsNotWaitedForForever)
{
    StreamRoad road(VX_STREAM_HIK_PRIVATE);
    road.Feed(Concat({HikGroupHeader({.blocks = 2}), kVideo}));
    // Neither the second block nor a new group arrives in 21 MiB, and the one picture that is
    // there still comes out.
    EXPECT_EQ(road.Feed(Bytes(21 << 20, 0xEE), 1 << 20).size(), 1U);
}

} // namespace
} // namespace Tovra::Vexil::Testing
