/*
 * Tests the parsers of the small recorder formats through packets that the sample builders wrap
 * around pictures and sound of the shared clips. Formats whose head has a 32-bit length share a
 * table, `kLayouts`, and the general tests loop over it; formats with other framing have tests of
 * their own. Bytes usually go through the stream road, whole or in chunks, and the damaged-length
 * test sends them through the file road too. The expectations compare the bodies, the raw bytes,
 * the status and the head fields of the frames that come out. Since head values differ from clip
 * values, a result shows which of the two a parser took.
 */
#include "Formats/DvrSamples.h"
#include "Pipeline/FileBlocks.h"
#include "Support/LogCapture.h"
#include "Support/Roads.h"

#include <gtest/gtest.h>

namespace Tovra::Vexil::Testing::Dvr {
namespace {

using Statuses = std::vector<uint32_t>;
using Numbers = std::vector<int32_t>;
using Payloads = std::vector<Bytes>;

constexpr uint32_t kGood = VX_STATUS_OK;
constexpr uint32_t kBad = VX_STATUS_BAD_LENGTH;
/// What follows a frame and shows whether its length is right.
constexpr int kWordSize = 4;

/// A format whose head has a 32-bit length.
struct Layout {
    // Also picks the byte order of the length field in `WithLength`.
    int streamType;
    Bytes (*wrap)(const Bytes& body);
    // Offset of the length field from the start of the packet that `wrap` returns.
    size_t lengthPos;
    // Head bytes that the length counts besides the body. A right length is the body size plus
    // this, so HUANGHE with a body of 100 bytes stores 132 and DVR stores 100.
    uint32_t countedHeadSize;
    // What its frames of the H.264 clip report.
    int width;
    // `kHeadRate` where the parser takes the rate from the head, `kClipRate` where the head does
    // not decide it.
    int rate;
    // Zero for the formats whose frames report no timestamp.
    uint32_t timestamp;
};

// The DVR entry must stay first, because the test of a length that reaches into a key frame uses
// `kLayouts[0]` together with `DvrPacket`.
const Layout kLayouts[] = {
    {VX_STREAM_DVR, [](const Bytes& body) { return DvrPacket(body); }, 4, 0, kClipWidth, kClipRate, 0},
    {VX_STREAM_HUANGHE, [](const Bytes& body) { return HuangHePacket(body); }, 4, 32, kHeadWidth, kHeadRate,
     kHeadTimestamp},
    {VX_STREAM_LVFF, [](const Bytes& body) { return LvffPacket(body); }, 4, 8, kClipWidth, kHeadRate, kHeadTimestamp},
    {VX_STREAM_SANLI, [](const Bytes& body) { return SanliPacket(body); }, 4, 0, kClipWidth, kClipRate, 0},
    {VX_STREAM_PU8000, [](const Bytes& body) { return Pu8000Packet(body); }, 16, 0, kClipWidth, kClipRate, 0},
    {VX_STREAM_HENGYI, [](const Bytes& body) { return HengYiPacket(body); }, 14, 4, kClipWidth, kClipRate, 0},
    {VX_STREAM_LANGCHI, [](const Bytes& body) { return LangChiVideo(body, false); }, 20, 0, kClipWidth, kClipRate,
     kHeadTimestamp},
    {VX_STREAM_TDWY, TdwyVideo, 20, 0, kClipWidth, kClipRate, kHeadTimestamp},
    {VX_STREAM_DALI, [](const Bytes& body) { return DaliH264Packet(body); }, 20, 0, kClipWidth, kClipRate,
     kDaliTicks * 10},
};

// Wraps the body correctly first and then overwrites the length alone, so the packet keeps its
// real size and only the field lies.
Bytes WithLength(const Layout& layout, const Bytes& body, uint32_t length)
{
    // DALI is the one layout here that stores its length in big-endian order.
    const Bytes field = layout.streamType == VX_STREAM_DALI ? ByteWriter().BE32(length) : ByteWriter().LE32(length);
    return Overwritten(layout.wrap(body), layout.lengthPos, field);
}

/// The first `first` bytes in one piece, the rest in chunks of `chunkSize`.
struct Feeding {
    // May be 0, in which case the road is first fed an empty piece.
    size_t first;
    size_t chunkSize;
};

// Uses one road for both parts, so whatever the parser holds back at the cut has to be carried
// over into the chunks. The frames of both parts are joined in the order in which they came out.
Frames Feed(const Bytes& bytes, int streamType, const Feeding& feeding)
{
    StreamRoad road(streamType);
    Frames frames = road.Feed(Slice(bytes, 0, feeding.first));
    std::ranges::copy(road.Parse(Slice(bytes, feeding.first), feeding.chunkSize), std::back_inserter(frames));
    return frames;
}

// The order is frame type, sample rate, bits per sample, channels, sequence number; the expected
// lists in the audio test rely on it.
auto AudioFormat(const Frame& frame)
{
    return Numbers{frame.frametype, frame.samplespersec, frame.bitspersample, frame.channels, frame.frameseq};
}

// `m_key` and `m_delta` refer into `m_clip`, so `m_clip` has to be declared before them. `m_sound`
// is a copy, because its clip is a temporary that is gone after the initialiser.
class DvrTest : public testing::Test {
protected:
    const std::vector<Packet> m_clip = H264Clip();
    const Bytes& m_key = m_clip[0].bytes;
    const Bytes& m_delta = m_clip[1].bytes;
    const Bytes m_sound = G711Clip()[0].bytes;
};

// Chunks of 5 bytes make the parser meet each frame many times before it is complete. The sequence
// numbers must still be 1 and 2, so a frame may not be counted again on each attempt.
TEST_F(DvrTest, HeadFieldsReachTheFramesAndAWaitingFrameIsNumberedOnce)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.streamType);
        const Frames frames = ParseStream(Concat({layout.wrap(m_key), layout.wrap(m_delta)}), layout.streamType, 5);
        ASSERT_EQ(Bodies(frames), (Payloads{m_key, m_delta}));
        // TDWY takes the number from its head, which is the same in both packets; the others count
        // the frames themselves.
        EXPECT_EQ(Field(frames, &Frame::frameseq),
                  layout.streamType == VX_STREAM_TDWY ? Numbers(2, kHeadNumber) : (Numbers{1, 2}));
        for (const Frame& frame : frames) {
            EXPECT_EQ(frame.data, layout.wrap(frame.body));
            EXPECT_EQ((Numbers{frame.streamtype, frame.width, frame.rate, frame.deinterlace}),
                      (Numbers{layout.streamType, layout.width, layout.rate, 2}));
            EXPECT_EQ(frame.timestamp, layout.timestamp);
            // Only DALI has a clock in its head. `kDaliClock` lies in June 2021, giving 2021 * 100
            // + 6 = 202106; the middle of the month keeps the result independent of the time zone.
            EXPECT_EQ(frame.year * 100 + frame.month, layout.streamType == VX_STREAM_DALI ? 202106 : 0);
        }
    }
}

// Sends a good key frame, a damaged packet and a good delta frame. The damaged one must come out
// as bad without taking the delta frame behind it along.
TEST_F(DvrTest, AWrongLengthCostsOnlyItsFrameOnBothRoadsWhereverTheInputIsCut)
{
    for (const Layout& layout : kLayouts) {
        const uint32_t right = m_delta.size() + layout.countedHeadSize;
        // Where the counted head size is 0, the first value wraps to 0xFFFFFFFF; for HUANGHE it is
        // 31, less than the head itself. The others lie around the limits of signed and unsigned
        // 32-bit numbers, where adding a head size could overflow.
        std::vector<uint32_t> lengths{layout.countedHeadSize - 1, 0xFFFFFFF0, 0x7FFFFFFF, 0x80000000};
        if (layout.streamType != VX_STREAM_PU8000)
            lengths.insert(lengths.end(), {right - 3, right + 40});
        for (const uint32_t length : lengths) {
            SCOPED_TRACE(testing::Message() << layout.streamType << " with length " << length);
            const Bytes key = layout.wrap(m_key);
            const Bytes damaged = WithLength(layout, m_delta, length);
            const Bytes bytes = Concat({key, damaged, layout.wrap(m_delta)});
            // Where the input may be cut just behind the end that the length gives, inside the word that betrays it.
            const int64_t end = std::ssize(key) + std::ssize(damaged) + int64_t{length} - int64_t{right};
            std::vector<size_t> cuts;
            for (int64_t at = end; at < end + kWordSize && at < std::ssize(bytes); ++at)
                cuts.push_back(static_cast<size_t>(at));

            // Everything at once, byte by byte, and in pieces of 1400 bytes; the loop below adds
            // one feeding for each cut.
            std::vector<Feeding> feedings{{0, kWhole}, {0, 1}, {0, 1400}};
            for (const size_t cut : cuts)
                feedings.push_back({cut, kWhole});
            for (const Feeding& feeding : feedings) {
                SCOPED_TRACE(testing::Message() << feeding.first << " bytes, then chunks of " << feeding.chunkSize);
                const Frames frames = Feed(bytes, layout.streamType, feeding);
                ASSERT_EQ(Bodies(Sound(frames)), (Payloads{m_key, m_delta}));
                EXPECT_EQ(frames[1].valid, kBad);
                // PU8000 reports just the first 8 bytes of the damaged packet, the other formats
                // all of it.
                EXPECT_EQ(frames[1].data, layout.streamType == VX_STREAM_PU8000 ? Slice(damaged, 0, 8) : damaged);
                // These two still find the real body despite the wrong length; the others report a
                // bad frame with an empty body.
                const bool measuresBody = layout.streamType == VX_STREAM_DVR || layout.streamType == VX_STREAM_DALI;
                EXPECT_EQ(frames[1].body, measuresBody ? m_delta : Bytes{});
                EXPECT_EQ(frames.back().width, layout.width);
            }

            // A file delivers only the frames that it can index, and is cut where its blocks end.
            EXPECT_EQ(Bodies(FileRoad(bytes, layout.streamType).frames), (Payloads{m_key, m_delta}));
            for (const size_t cut : cuts) {
                // The filler moves the cut onto a block boundary: `kFileBlockSize - cut` bytes of
                // filler plus `cut` bytes of input fill exactly one block. This needs a cut no
                // larger than a block, or the unsigned size would wrap.
                const Bytes file = Concat({Bytes(kFileBlockSize - cut, kFiller), bytes});
                EXPECT_EQ(Bodies(FileRoad(file, layout.streamType).frames), (Payloads{m_key, m_delta})) << cut;
            }
        }
    }
}

// The wrong length covers the delta frame and as many bytes again as the key frame has, so it runs
// into the key frame of the next packet. The middle frame must remain a P frame, and the key frame
// behind it must still come out.
TEST_F(DvrTest, ALengthThatReachesIntoAKeyFrameDoesNotMakeOne)
{
    const Bytes damaged = WithLength(kLayouts[0], m_delta, m_delta.size() + m_key.size());
    const Frames frames = ParseStream(Concat({DvrPacket(m_key), damaged, DvrPacket(m_key)}), VX_STREAM_DVR);
    EXPECT_EQ(Field(frames, &Frame::framesubtype), (Numbers{VX_SUBTYPE_I, VX_SUBTYPE_P, VX_SUBTYPE_I}));
}

// Noise and H.265 leave the DVR codec open at 0. The MPEG-4 picture settles it, and the H.264 key
// frame after it is then reported as MPEG-4 too.
TEST_F(DvrTest, TheFirstRecognisedPayloadSettlesTheCodec)
{
    const Bytes bytes = Concat(
        {DvrPacket(Text("noise")), DvrPacket(H265Clip()[0].bytes), DvrPacket(Mpeg4Clip()[0].bytes), DvrPacket(m_key)});
    EXPECT_EQ(Field(ParseStream(bytes, VX_STREAM_DVR), &Frame::encodetype),
              (Numbers{0, 0, VX_ENCODE_MPEG4, VX_ENCODE_MPEG4}));

    // With a payload that nothing can be recognised in, LANGCHI and MDVRX still report H.264.
    // MDVRX with a codec name it does not know reports 0 but keeps the subtype.
    const Bytes noise(100, kFiller);
    EXPECT_EQ(ParseStream(LangChiVideo(noise), VX_STREAM_LANGCHI).at(0).encodetype, VX_ENCODE_H264_DVR);
    EXPECT_EQ(ParseStream(MdvrxPacket({noise}), VX_STREAM_MDVRX).at(0).encodetype, VX_ENCODE_H264_DVR);
    const Frame unknown = ParseStream(MdvrxPacket({noise, VX_SUBTYPE_P}, "XXXX"), VX_STREAM_MDVRX).at(0);
    EXPECT_EQ((Numbers{unknown.encodetype, unknown.framesubtype}), (Numbers{0, VX_SUBTYPE_P}));
}

// Both pictures are wrapped with the same arguments, so the difference in subtype can only come
// from the payload.
TEST_F(DvrTest, MPEG4PicturesHaveTheSubtypeOfTheirVop)
{
    const std::vector<Packet> mpeg4 = Mpeg4Clip();
    for (const Layout& layout : kLayouts) {
        if (layout.streamType == VX_STREAM_DALI)
            continue; // Its MPEG-4 head is another layout.
        const Frames frames =
            ParseStream(Concat({layout.wrap(mpeg4[0].bytes), layout.wrap(mpeg4[1].bytes)}), layout.streamType);
        EXPECT_EQ(Field(frames, &Frame::framesubtype), (Numbers{mpeg4[0].subtype, mpeg4[1].subtype}))
            << layout.streamType;
    }
}

// In `kLayouts` these two formats are the ones that report the rate of the head.
TEST_F(DvrTest, ARateOfZeroBecomes25OnlyInSomeFormats)
{
    EXPECT_EQ(ParseStream(LvffPacket(m_key, 0), VX_STREAM_LVFF).at(0).rate, 0);
    EXPECT_EQ(ParseStream(HuangHePacket(m_key, 0), VX_STREAM_HUANGHE).at(0).rate, 25);
}

// Each case puts an odd packet before a good video packet. The odd one must come out as an unknown
// frame with exactly its own bytes, and the video must be found right behind it.
TEST_F(DvrTest, PacketsOfNoKnownKindComeOutUnclassified)
{
    struct Case {
        int streamType;
        Bytes packet, next;
        uint32_t status, bodySize;
        // Follows the stream type unless a case overrides it; two cases expect 0, so their frames
        // do not name the format.
        int reportedType = streamType;
    };
    const Bytes other = Text("..SKIP..");
    const Case cases[] = {
        {VX_STREAM_SANLI, SanliPacket(other, 0), SanliPacket(m_key), kBad, 8},
        {VX_STREAM_PU8000, ByteWriter().LE32(1).LE32(2), Pu8000Packet(m_key), kBad, 0, 0},
        {VX_STREAM_PU8000, Pu8000Packet(other, 6), Pu8000Packet(m_key), kGood, 8},
        {VX_STREAM_HENGYI, HengYiPacket(other, 4), HengYiPacket(m_key), kBad, 0},
        {VX_STREAM_TDWY, TdwyOther(), Concat({TdwyVideo(m_key), Text("FEOF")}), kGood, 44},
        {VX_STREAM_TDWY, Concat({TdwyOther(), other}), TdwyVideo(m_key), kBad, 0},
        {VX_STREAM_DALI, DaliH264Packet(other, 2), DaliH264Packet(m_key), kBad, 8},
        {VX_STREAM_ZWSJ, ZwsjPacket(other), ZwsjPacket(m_key), kBad, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        const Frames frames = ParseStream(Concat({c.packet, c.next}), c.streamType);
        ASSERT_EQ(Field(frames, &Frame::frametype), (Numbers{VX_FRAME_UNKNOWN, VX_FRAME_VIDEO}));
        EXPECT_EQ(Field(frames, &Frame::valid), (Statuses{c.status, kGood}));
        EXPECT_EQ(frames[0].data, c.packet);
        // The body is taken from the end of the packet: 8 is the length of `other`, and 0 means
        // that no body is reported.
        EXPECT_EQ(frames[0].body, Slice(c.packet, c.packet.size() - c.bodySize));
        EXPECT_EQ(frames[0].streamtype, c.reportedType);
    }
}

// Looks at the second of two equal packets, so a format that numbers its audio shows 2 and one
// that does not shows 0. Sample rate, bits and channels stay 0 where the format does not supply
// them.
TEST_F(DvrTest, AudioHasWhatItsFormatKnows)
{
    const auto second = [](const Bytes& packet, int streamType) {
        return ParseStream(Concat({packet, packet}), streamType).at(1);
    };
    EXPECT_EQ(AudioFormat(second(Pu8000Packet(m_sound, 0), VX_STREAM_PU8000)), (Numbers{VX_FRAME_AUDIO, 0, 0, 0, 0}));
    EXPECT_EQ(AudioFormat(second(HengYiPacket(m_sound, 8), VX_STREAM_HENGYI)), (Numbers{VX_FRAME_AUDIO, 0, 16, 1, 2}));
    EXPECT_EQ(AudioFormat(second(LangChiAudio(m_sound), VX_STREAM_LANGCHI)), (Numbers{VX_FRAME_AUDIO, 0, 0, 0, 2}));
    EXPECT_EQ(AudioFormat(second(TdwyAudio(m_sound), VX_STREAM_TDWY)), (Numbers{VX_FRAME_AUDIO, 8000, 16, 1, 0}));
    const Frame h3c = second(H3cPacket(m_sound, 0), VX_STREAM_H3C);
    EXPECT_EQ(AudioFormat(h3c), (Numbers{VX_FRAME_AUDIO, 8000, 16, 1, 2}));
    // For H3C the raw data is the payload alone, without the packet head.
    EXPECT_EQ(h3c.data, m_sound);
}

// The header is found behind junk even when it arrives byte by byte, and it supplies the rate and
// the sample rate. Once frames have come out, a second header changes nothing, so the last sound
// keeps a sample rate of 0.
TEST_F(DvrTest, TheHengYiFileHeaderCountsOnlyBeforeTheFirstFrame)
{
    const Bytes media = Concat({HengYiPacket(m_key), HengYiPacket(m_sound, 8)});
    const Frames frames = ParseStream(Concat({Text("junk"), HengYiFileHeader(), media}), VX_STREAM_HENGYI, 1);
    ASSERT_EQ(frames.size(), 2U);
    EXPECT_EQ(frames[0].rate, kHeadRate);
    EXPECT_EQ(frames[1].samplespersec, kHeadSampleRate);

    EXPECT_EQ(ParseStream(Concat({media, HengYiFileHeader(), media}), VX_STREAM_HENGYI).back().samplespersec, 0);
}

// The packets are complete, but the parser holds them back because it wants to see what follows.
// `Flush` must then deliver them as good frames, not as damaged ones.
TEST_F(DvrTest, AFlushReleasesAFrameThatOnlyWaitsForBytesBehindIt)
{
    const Bytes shortBody(10, kFiller);
    const std::pair<int, Bytes> cases[] = {{VX_STREAM_LANGCHI, LangChiAudio(shortBody)},
                                           {VX_STREAM_LANGCHI, LangChiVideo(shortBody, false)},
                                           {VX_STREAM_TDWY, TdwyVideo(shortBody)},
                                           {VX_STREAM_MDVRX, MdvrxPacket({shortBody, VX_SUBTYPE_P})}};
    for (const auto& [streamType, bytes] : cases) {
        StreamRoad road(streamType);
        EXPECT_TRUE(road.Feed(bytes).empty()) << streamType;
        EXPECT_EQ(Bodies(Sound(road.Flush())), Payloads{shortBody}) << streamType;
    }
}

TEST_F(DvrTest, ADaliTagEndsAFrameAndSwitchesLayoutAndCodec)
{
    const auto mpeg4 = Mpeg4Clip();
    const Bytes bytes =
        Concat({DaliH264Packet(m_key), Text("DALIMP4"), DaliMpeg4Packet(mpeg4[0].bytes), Text("DALI???"),
                DaliMpeg4Packet(mpeg4[1].bytes), Text("DALI264"), DaliH264Packet(m_key)});
    for (const size_t chunkSize : {size_t{1}, kWhole}) {
        const Frames frames = ParseStream(bytes, VX_STREAM_DALI, chunkSize);
        EXPECT_EQ(Field(frames, &Frame::valid), Statuses(4, kGood));
        EXPECT_EQ(Field(frames, &Frame::encodetype),
                  (Numbers{VX_ENCODE_H264_DVR, VX_ENCODE_MPEG4, VX_ENCODE_MPEG4, VX_ENCODE_H264_DVR}));
        EXPECT_EQ(Field(frames, &Frame::framesubtype),
                  (Numbers{VX_SUBTYPE_I, VX_SUBTYPE_I, VX_SUBTYPE_P, VX_SUBTYPE_I}));
        EXPECT_EQ(Field(frames, &Frame::width), Numbers(4, kClipWidth));
    }
}

// The first packet has a head mark, `01dc`, written at offset 120. The body is expected to be
// unchanged, so that offset lies inside the packet's own head, where the mark must not end the
// frame. The 12-byte picture puts the next head close behind, where it must not be overlooked.
TEST_F(DvrTest, AnMdvrxFrameEndsAtTheFirstHeadBehindItsOwn)
{
    const Bytes tiny = Slice(m_delta, 0, 12);
    const Bytes bytes = Concat({Overwritten(MdvrxPacket(m_clip[0]), 120, Text("01dc")),
                                MdvrxPacket({tiny, VX_SUBTYPE_P}), MdvrxPacket(m_clip[1])});
    EXPECT_EQ(Bodies(ParseStream(bytes, VX_STREAM_MDVRX)), (Payloads{m_key, tiny, m_delta}));
}

// A trailer of 0 marks whichever frame comes out next, and the mark is used up by it. The first
// packet marks its own frame, as none is waiting before it. The trailer of the fourth is read
// while the third frame still waits, so it marks frame 3, and frame 4 comes out good.
TEST_F(DvrTest, AnXgztTrailerMarksTheNextFrameToComeOut)
{
    const Bytes bytes =
        Concat({XgztPacket(m_key, 0, 0), XgztPacket(m_delta), XgztPacket(m_delta), XgztPacket(m_key, 0, 0)});
    const Frames frames = ParseStream(bytes, VX_STREAM_XGZT);
    EXPECT_EQ(Field(frames, &Frame::valid), (Statuses{VX_STATUS_INCOMPLETE, kGood, VX_STATUS_INCOMPLETE, kGood}));
    EXPECT_EQ(Field(frames, &Frame::markflag), (Bytes{1, 0, 1, 0}));
    EXPECT_EQ(Field(frames, &Frame::frameseq), (Numbers{1, 2, 3, 4}));
}

TEST_F(DvrTest, AWrongPieceLengthIsReportedAndCostsOnlyThatPiece)
{
    const auto dongYang = [&](size_t length) {
        const Bytes damaged = Overwritten(DongYangUnit(m_delta), 0, ByteWriter().LE16(length));
        return std::pair(VX_STREAM_DONGYANG, Concat({DongYangUnits(m_key), damaged, DongYangUnits(m_delta)}));
    };
    // As a signed number this length is -4, so adding a head size to it in 32 bits would wrap to a
    // small value.
    const Bytes damaged = Overwritten(XgztPacket(m_delta), 64, ByteWriter().LE32(0xFFFFFFFC));
    const auto xgzt =
        std::pair(VX_STREAM_XGZT, Concat({XgztPacket(m_key), damaged, Text("AAAA."), XgztPacket(m_delta)}));
    for (const auto& [streamType, bytes] : {dongYang(0), dongYang(m_delta.size() + 20), xgzt}) {
        const Frames frames = ParseStream(bytes, streamType);
        // The bad piece comes out first although it lies behind the key frame: that frame is still
        // open, waiting for its end, when the bad piece is met.
        EXPECT_EQ(Field(frames, &Frame::valid), (Statuses{kBad, kGood, kGood}));
        EXPECT_EQ(Bodies(Sound(frames)), (Payloads{m_key, m_delta}));
    }
}

// The first unit lacks its first byte, so it cannot be read as a unit and is skipped with a log
// message. The key frame is packed as a single unit here, not one for each NAL unit, and its body
// must not be repeated.
TEST_F(DvrTest, DongYangSkipsACutPrefixAndTakesAUnitOfSeveralNalUnitsOnce)
{
    // Has to exist before the parse to catch its message.
    const LogCapture log;
    const Bytes bytes = Concat({Slice(DongYangUnit(m_delta), 1), DongYangUnit(m_key), DongYangUnit(m_delta)});
    EXPECT_EQ(Bodies(ParseStream(bytes, VX_STREAM_DONGYANG)), (Payloads{m_key, m_delta}));
    EXPECT_TRUE(log.Contains("Header is not enough! MAYBE lost data or it's not DONGYANG stream!\n"));
}

// Feeds 360 pieces of at least 60000 bytes, some 21.6 million bytes, without an end to the frame.
// Nothing may come out meanwhile, and after the end only the following key frame does, so the
// parser has to recover from the overlong frame.
TEST_F(DvrTest, AFrameThatNeverEndsIsDropped)
{
    struct Case {
        int streamType;
        Bytes first, filler, last;
    };
    const Bytes noise(60000, kFiller);
    const Case cases[] = {
        {VX_STREAM_H3C, {}, H3cPacket(noise, 6), Concat({H3cPacket(noise, 6, true), H3cPacket(m_key, 6, true)})},
        {VX_STREAM_XGZT, XgztPacket(m_delta), XgztPacket(noise), XgztPacket(m_key)},
        {VX_STREAM_ZWSJ, ZwsjPacket(m_delta), noise, ZwsjPacket(m_key)},
    };
    for (const Case& c : cases) {
        StreamRoad road(c.streamType);
        road.Feed(c.first);
        for (int i = 0; i < 360; ++i)
            ASSERT_TRUE(road.Feed(c.filler).empty());
        // Compared inside `EXPECT_TRUE`, so a failure prints the stream type and not the bodies,
        // which could be megabytes long.
        EXPECT_TRUE(Bodies(road.Parse(c.last)) == Payloads{m_key}) << c.streamType;
    }
}

} // namespace
} // namespace Tovra::Vexil::Testing::Dvr
