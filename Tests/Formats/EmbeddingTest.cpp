/*
 * Builds small Ruvu and Rara recordings in memory, parses them and compares the frames that come
 * out field by field. ParseRuvu joins index blocks into one stream, so a test can place a damaged
 * or odd block in front of an intact one and see where parsing picks up again. Other tests put
 * KXAV, program stream or Hik data inside the container and check that the inner format decides
 * the fields. FileRoad covers reading as a file and by index, ParseStream reading in chunks.
 */
#include "Formats/EmbeddingSamples.h"
#include "Formats/KxavSamples.h"
#include "Formats/PsSamples.h"

#include <gtest/gtest.h>

namespace Tovra::Vexil::Testing {
namespace {

const Bytes kPayload(50, 0x77);

// A chunkSize of 1 makes the parser meet each boundary inside a block; kWhole hands everything
// over at once.
Frames ParseRuvu(const std::vector<Bytes>& blocks, size_t chunkSize = kWhole)
{
    return ParseStream(Concat(blocks), VX_STREAM_STAR, chunkSize);
}

TEST(Ruvu, TheRateComesFromTheVideoTimesOfEachBlock)
{
    const auto at = [](uint32_t time, int kind = kRuvuVideo) { return RuvuEntry{kPayload, "H264", kind, time}; };
    const Frames frames =
        ParseRuvu({RuvuBlock({at(0, 11)}), RuvuBlock({at(0), at(40, 10), at(80), at(999, kRuvuAudio)}, 1000),
                   RuvuBlock({at(5)}, 2000), RuvuBlock({at(100), at(200)}, 3000)});
    // Pictures 40 ms apart give 1000 / 40 = 25, and the 100 ms step of the last block gives 10. A
    // block with a single picture has no step to measure, so it shows 0 at the start and later the
    // 25 found before. The audio entry at 999 must not disturb the rate.
    EXPECT_EQ(Field(frames, &Frame::rate), (std::vector{0, 25, 25, 25, 0, 25, 10, 10}));
    // A picture's time is the base time of its block plus its own, as in 2000 + 5 = 2005. Audio is
    // expected with time 0 and sequence 0, and it takes no number from the pictures: 4 is followed
    // by 5.
    EXPECT_EQ(Field(frames, &Frame::timestamp), (std::vector<uint32_t>{0, 1000, 1040, 1080, 0, 2005, 3100, 3200}));
    EXPECT_EQ(Field(frames, &Frame::frameseq), (std::vector{1, 2, 3, 4, 0, 5, 6, 7}));
}

TEST(Ruvu, TheFourCCGivesCodecAndStreamType)
{
    const Frames frames = ParseRuvu({RuvuBlock({{kPayload, "h264"},
                                                {kPayload, "SVM4"},
                                                {kPayload, "m4s2"},
                                                {kPayload, "HKH4"},
                                                {kPayload, "SVH4"},
                                                {kPayload, "ABCD"}})});
    EXPECT_EQ(Field(frames, &Frame::encodetype),
              (std::vector<int>{VX_ENCODE_H264, VX_ENCODE_MPEG4, VX_ENCODE_MPEG4, VX_ENCODE_UNKNOWN, VX_ENCODE_H264,
                                VX_ENCODE_UNKNOWN}));
    // The payload is no program stream, so HKH4 leaves both codec and stream type unknown. ABCD
    // loses just the codec, and its frame is still delivered.
    EXPECT_EQ(Field(frames, &Frame::streamtype),
              (std::vector<int>{VX_STREAM_STAR, VX_STREAM_STAR, VX_STREAM_STAR, VX_STREAM_UNKNOWN, VX_STREAM_LIYUAN,
                                VX_STREAM_STAR}));
}

TEST(Ruvu, ADamagedIndexCostsOnlyItsOwnBlock)
{
    // Only the length in the index is false; the middle frame itself is written whole, so the data
    // behind it lies where it would in an intact block.
    const auto withLength = [](uint32_t length) {
        return RuvuBlock({{kPayload}, {kPayload, "H264", kRuvuVideo, 0, length}, {kPayload}});
    };
    // A bare block header with its count at byte 16 and no entries behind it.
    const auto withCount = [](int count) -> Bytes { return ByteWriter().Text("FGGF").PadTo(16).LE32(count); };
    const std::pair<Bytes, std::vector<uint32_t>> cases[] = {
        {RuvuBlock({{}, {kPayload}}), {0, 2, 0}},
        {withLength(0xFFFFFFF0), {0, 2, 0}},
        {withLength(100000), {0, 0}},
        {withCount(0), {0}},
        {withCount(-1), {0}},
        {withCount(30000), {0}},
    };
    // The last status of each row belongs to the intact block appended here. A row of just {0}
    // means that the damaged block gave no frame at all.
    for (const auto& [block, statuses] : cases) {
        for (const size_t chunkSize : {size_t{1}, kWhole})
            EXPECT_EQ(Field(ParseRuvu({block, RuvuBlock({{kPayload}})}, chunkSize), &Frame::valid), statuses);
    }
}

TEST(Ruvu, EmbeddedKxavAudioKeepsItsOwnCodec)
{
    const std::vector<KxavFrame> clip = KxavClip(H264Clip(), kKxavCodecH264);
    const Frames direct = ParseStream(BuildKxav({clip[0], clip[1], clip[2]}));
    const Frames frames =
        ParseRuvu({RuvuBlock({{clip[0].Build(), "KXH4"}, {clip[1].Build(), "KXH4"}, {clip[2].Build(), "KXH4"}})});
    // The same three frames parsed without the container supply the expected values, so the stream
    // type too must be that of the inner format.
    for (const auto field : {&Frame::frametype, &Frame::framesubtype, &Frame::encodetype, &Frame::streamtype})
        EXPECT_EQ(Field(frames, field), Field(direct, field));
}

TEST(Ruvu, AProgramStreamFrameThatLostPacketsIsNotIndexed)
{
    const Bytes key = Ps::HikVideoPack(H264Clip()[0], Ps::kFirstPts);
    // The three stray bytes between two packets of one picture stand for the loss.
    const Bytes torn =
        Concat({Ps::HikVideoPack(H264Clip()[1], Ps::kFirstPts), Bytes(3, 0xEE), Ps::Pes(Ps::kVideoId, kPayload)});
    const Bytes audio = Ps::AudioPack(kPayload, Ps::kFirstPts);
    const FileRoad road(RuvuBlock({{key, "HKH4"}, {torn, "HKH4"}, {audio, "HKH4"}}), VX_STREAM_STAR);
    ASSERT_EQ(Field(road.frames, &Frame::data), (std::vector{key, audio}));
    // Index 1 is the audio frame: the torn picture is left out and takes up no index.
    EXPECT_EQ(ReadByIndex(road.Handle(), 1).value().body, kPayload);
}

TEST(Ruvu, TheFileSummaryCountsItsFrames)
{
    const VX_FILE_INFO summary = FileRoad(RuvuH264().bytes).summary.value();
    EXPECT_EQ(std::tuple(summary.videocount, summary.audiocount, summary.keyframecount), std::tuple(20, 20, 2));
}

TEST(Rara, OtherPayloadsArePassedOnFromTheFirstFlaggedFrame)
{
    // A complete Rara frame used as payload. It must come out as a body and not be taken for a
    // frame of its own.
    const Bytes holdsAHead = RaraFrame(2, {});
    Bytes badLength = RaraFrame(0, kPayload);
    badLength[24] = 0xFF;
    // Six frames go in and four come out. The first lies before the frame with flag 1 and is
    // dropped, and the empty one yields nothing. The one with the spoilt length is delivered with
    // its body, marked as bad.
    const Frames frames = ParseStream(Concat({RaraFrame(0, kPayload), RaraFrame(1, {1, 2, 3}), RaraFrame(0, {}),
                                              RaraFrame(0, holdsAHead), badLength, RaraFrame(0, kPayload)}));
    EXPECT_EQ(Bodies(frames), (std::vector<Bytes>{{1, 2, 3}, holdsAHead, kPayload, kPayload}));
    EXPECT_EQ(Field(frames, &Frame::valid),
              (std::vector<uint32_t>{VX_STATUS_OK, VX_STATUS_OK, VX_STATUS_BAD_LENGTH, VX_STATUS_OK}));
    EXPECT_EQ(Field(frames, &Frame::streamtype), std::vector<int>(4, VX_STREAM_RARA));
}

TEST(Rara, ANewMediaHeaderMayChangeTheInnerFormat)
{
    const Frames frames = ParseStream(Concat({RaraHikPrivate().bytes, RaraHikPs().bytes}));
    std::vector<int> expected(kClipFrames, VX_ENCODE_HIK_PRIVATE);
    // resize keeps the first kClipFrames entries and fills the new second half with H.264.
    expected.resize(2 * kClipFrames, VX_ENCODE_H264);
    EXPECT_EQ(Field(OfType(frames, VX_FRAME_VIDEO), &Frame::encodetype), expected);
}

} // namespace
} // namespace Tovra::Vexil::Testing
