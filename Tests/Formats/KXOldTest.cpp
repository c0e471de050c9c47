/*
 * Checks how the KXOld reader tells the variants of the format apart, finds its place again after
 * damage and fills the fields of its frames, from a fed stream as well as from a file. Most tests
 * join hand-built frames, parse the bytes and compare one field over all frames in order, so a
 * lost or surplus frame fails the test just as a wrong value does.
 */
#include "Formats/KXOldSamples.h"

#include <gmock/gmock.h>

namespace Tovra::Vexil::Testing {
namespace {

using testing::Each;
using testing::ElementsAre;

// The default of 50 is close to the 48 bytes of a short audio frame but not equal to it, so chunk
// ends drift through the frames and also split heads.
Frames Parse(const std::vector<Bytes>& parts, size_t chunkSize = 50)
{
    return ParseStream(Concat(parts), VX_STREAM_KXOLD, chunkSize);
}

const Bytes kSamples(40, 0x55);

TEST(KXOld, TheFirstAudioFrameTellsTheHeaderSize)
{
    for (const auto& [headerSize, streamType] : {std::pair(8, VX_STREAM_NEW), std::pair(16, VX_STREAM_HB)}) {
        const Bytes audio = KXOldAudio(kSamples, headerSize);
        Bytes damaged = audio;
        // Byte 6 is the low byte of the length: 40 becomes 20, and the frame seems to end in the
        // middle of its samples, where no head follows.
        damaged[6] -= 20;
        const Frames frames = Parse({audio, damaged, audio, audio});
        EXPECT_THAT(Field(frames, &Frame::valid),
                    ElementsAre(VX_STATUS_OK, VX_STATUS_BAD_LENGTH, VX_STATUS_OK, VX_STATUS_OK));
        EXPECT_THAT(Field(frames, &Frame::frameseq), ElementsAre(1, 2, 3, 4));
        EXPECT_THAT(Field(frames, &Frame::streamtype), Each(streamType));
        EXPECT_THAT(Bodies(Sound(frames)), Each(kSamples));
    }
}

TEST(KXOld, AVideoHeadThatDecidesNothingCostsNoAudio)
{
    const Bytes stray = ByteWriter().Text("KXPT").LE32(1);
    const Bytes audio = KXOldAudio(Bytes(60000, 0x55));
    EXPECT_EQ(Sound(Parse({audio, stray, audio, audio})).size(), 3U);

    // The undecided head now comes first, with no audio before it to settle the variant. The 80
    // audio frames come to about 4.8 million bytes, and 79 deliveries without a flush show that
    // the reader stops waiting.
    StreamRoad road(VX_STREAM_KXOLD);
    road.Feed(stray);
    size_t delivered = 0;
    for (int i = 0; i < 80; ++i)
        delivered += road.Feed(audio).size();
    EXPECT_EQ(delivered, 79U) << "the wait for a decision has no end";
}

TEST(KXOld, AFalseAudioLengthNearTheEndHidesNoFrame)
{
    for (const size_t headerSize : {8, 16}) {
        const Bytes audio = KXOldAudio(kSamples, headerSize);
        Bytes damaged = audio;
        // Byte 7 is the high byte of the length, which becomes 0x7028 or 28712, far past the end
        // of the stream. The reader must look for the next head instead of waiting. The 30-byte
        // piece at the end yields no frame.
        damaged[7] = 0x70;
        const Frames frames = Parse({audio, damaged, audio, Slice(audio, 0, 30)});
        EXPECT_THAT(Field(frames, &Frame::valid), ElementsAre(VX_STATUS_OK, VX_STATUS_BAD_LENGTH, VX_STATUS_OK));
    }
}

TEST(KXOld, ADataFrameAheadOfTheVideoSurvivesSmallChunks)
{
    const Bytes audio = KXOldAudio(kSamples);
    const Bytes data = ByteWriter().BE32(0x1F1).U8(1).PadTo(30, 7);
    const Frames frames = Sound(Parse({audio, data, audio, NewKeyFrame().Build()}, 5));
    EXPECT_THAT(Field(frames, &Frame::frametype),
                ElementsAre(VX_FRAME_AUDIO, VX_FRAME_DATA, VX_FRAME_AUDIO, VX_FRAME_VIDEO));

    const Bytes withoutVideo = Concat({data, Concat(std::vector(500, audio))});
    EXPECT_EQ(StreamRoad(VX_STREAM_KXOLD).Feed(withoutVideo, 1400).size(), 499U);
}

TEST(KXOld, AFileIndexesLeadingAudioAtItsOffsetsButNoHbFrame)
{
    const Bytes audio = KXOldAudio(kSamples);
    const TempFile file(Concat({audio, audio, audio}));
    const FileRoad slice(file.Path(), {std::ssize(audio), 1000});
    ASSERT_EQ(slice.frames.size(), 2U);
    // Offsets count from the start of the file, not of the range: the second frame begins at 48,
    // and its body lies behind an 8-byte header.
    EXPECT_EQ(slice.frames[0].index.fileoffset, 48);
    EXPECT_EQ(slice.frames[0].index.bodyoffset, 56);
    EXPECT_EQ(FileRoad(file.Path()).summary.value().framecount, 0U);

    const FileRoad hb(Concat(HbBlocks()));
    EXPECT_EQ(hb.StreamType(), VX_STREAM_KXOLD);
    EXPECT_TRUE(hb.frames.empty());
    EXPECT_TRUE(hb.summary);
}

TEST(Kxpt, ReadsWhatItCanFromThePicture)
{
    const Bytes intra{0, 0, 1, 0xB6, 0x10, 0x20};
    const auto withRate = [&](uint8_t rate) {
        return KxptFrame(Concat({{0, 0, 1, 0xB2, 1, 2, 3, 4, 5, 6, rate}, intra}));
    };
    // The hour takes five bits, the minute six, then comes a marker bit and six bits of seconds:
    // 01101, 001000, 1, 001010 is 13:08:10.
    const Bytes timeCode{0, 0, 1, 0xB3, 13 << 3 | 1, 0x12, 0x80};
    const Frames frames = Parse({withRate(12), KxptFrame({1, 2, 3}), withRate(255), withRate(200),
                                 KxptFrame(Concat({timeCode, intra})), Bytes(4, 0xFF)});
    EXPECT_THAT(Field(frames, &Frame::framesubtype),
                ElementsAre(VX_SUBTYPE_I, VX_SUBTYPE_P, VX_SUBTYPE_I, VX_SUBTYPE_I, VX_SUBTYPE_I));
    // The second picture has no rate of its own and keeps the 12 before it. 255 reads as 1, and
    // 200 as 25.
    EXPECT_THAT(Field(frames, &Frame::rate), ElementsAre(12, 12, 1, 25, 25));
    EXPECT_THAT(Field(frames, &Frame::width), Each(352));
    EXPECT_THAT(Field(frames, &Frame::valid), Each(VX_STATUS_OK));
    const Frame& last = frames.back();
    EXPECT_EQ(std::tuple(last.hour, last.minute, last.second, last.timestamp), std::tuple(13, 8, 10, 0U));
}

TEST(Kxpt, ABadLengthCostsOneFrame)
{
    const Bytes good = KxptFrame(kSamples);
    // The payload has 40 bytes, so 10 is too short and 50 too long; 0xFFFFFFF8 plus the 8 header
    // bytes wraps to 0 in 32 bits.
    for (const uint32_t length : {10U, 50U, 0xFFFFFFF8U}) {
        const Frames frames = Parse({good, good, ByteWriter().Text("KXPT").LE32(length).Append(kSamples), good, good});
        EXPECT_THAT(Field(frames, &Frame::valid),
                    ElementsAre(VX_STATUS_OK, VX_STATUS_OK, VX_STATUS_BAD_LENGTH, VX_STATUS_OK, VX_STATUS_OK))
            << length;
        EXPECT_THAT(Field(frames, &Frame::framedatalen), Each(good.size()));
    }
}

TEST(Kxpt, AFalseLengthDoesNotBorrowThePictureOfAnotherFrame)
{
    const Bytes intra = KxptFrame({0, 0, 1, 0xB6, 0x10, 0x20});
    const Frames frames = Parse({intra, ByteWriter().Text("KXPT").LE32(20), intra, intra});
    EXPECT_THAT(Field(frames, &Frame::framesubtype),
                ElementsAre(VX_SUBTYPE_I, VX_SUBTYPE_P, VX_SUBTYPE_I, VX_SUBTYPE_I));
}

TEST(NewStream, ReadsTheKeyFrameHeader)
{
    const struct {
        NewKeyFrame key;
        int deinterlace;
        int year;
    } cases[] = {
        {{.width = 704, .height = 576}, 0, 2019},
        {{.width = 640, .height = 480, .year = 2055}, 2, 2013},
        {{.codingKind = 2, .year = 2030}, 1, 2014},
        {{.head = 0xFB, .codingKind = 2, .rateAndInterlace = 3 << 5 | 25}, 3, 2019},
        {{.headerSize = 20, .year = 2055}, 2, 2055},
    };
    for (const auto& [key, deinterlace, year] : cases) {
        const Frames frames =
            Parse({key.Build(), NewPredictedFrame(0xFC, key.headerSize - 8, kSamples), KXOldAudio(kSamples)});
        // The predicted frame's header has neither date nor size, so both come from the key frame.
        // The audio takes the date alone.
        EXPECT_THAT(Field(frames, &Frame::year), ElementsAre(year, year, year));
        EXPECT_THAT(Field(frames, &Frame::deinterlace), ElementsAre(deinterlace, deinterlace, 0));
        EXPECT_THAT(Field(frames, &Frame::height), ElementsAre(key.height, key.height, 0));
        EXPECT_THAT(Field(frames, &Frame::rate), ElementsAre(25, 25, 0));
    }
}

TEST(NewStream, NumbersOnlyPicturesWithASizeAndCutsDataAtTheNextHead)
{
    const Bytes predicted = NewPredictedFrame(0xFC, 8, {0, 0, 1, 0x41, 7});
    const Frames frames =
        Parse({predicted, NewKeyFrame{.height = 0}.Build(), NewKeyFrame().Build(),
               ByteWriter().BE32(0x1F1).U8(1).PadTo(12, 7).Text("abc"), ByteWriter().BE32(0x1F1).U8(4), predicted});
    EXPECT_THAT(Field(frames, &Frame::frameseq), ElementsAre(0, 1, 1, 2, 2));
    EXPECT_THAT(Field(frames, &Frame::valid),
                ElementsAre(VX_STATUS_OK, VX_STATUS_OK, VX_STATUS_OK, VX_STATUS_BAD_LENGTH, VX_STATUS_OK));
    // The data head states no length, so the body runs up to the next head, that of the second
    // data frame.
    EXPECT_THAT(frames.at(2).body, ElementsAre('a', 'b', 'c'));
}

TEST(HbStream, VideoResumesWithTheIFrameAfterDamage)
{
    const auto pictures = HbPictures();
    // Block 1 is lost, loses its last byte, or gets another picture size: adding 2 to byte 7
    // raises the height field, which starts at bit 9, by one unit of 16 lines.
    const std::function<void(std::vector<Bytes>&)> damages[] = {
        [](auto& blocks) { blocks.erase(blocks.begin() + 1); },
        [](auto& blocks) { blocks[1].pop_back(); },
        [](auto& blocks) { blocks[1][7] += 2; },
    };
    for (const auto& damage : damages) {
        auto blocks = HbBlocks();
        damage(blocks);
        const Frames frames = Parse(blocks, 700);
        ASSERT_EQ(frames.size(), 10U);
        // None of pictures 0 to 9 comes out; delivery starts at picture 10.
        EXPECT_EQ(frames[0].body, pictures[10].bytes);
        EXPECT_THAT(Field(frames, &Frame::rate), Each(12));
        EXPECT_THAT(Field(frames, &Frame::streamtype), Each(VX_STREAM_HB));
    }
    EXPECT_EQ(Parse(HbBlocks(0), 700).size(), pictures.size()) << "0 is a block number like any other";
}

} // namespace
} // namespace Tovra::Vexil::Testing
