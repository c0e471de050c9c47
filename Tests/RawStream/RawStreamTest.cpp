/*
 * Checks how raw H.264, H.265, SVAC, MPEG-2 and MPEG-4 streams are cut into frames and what the
 * frames report. Encoded files are judged by decoding: the frame bodies joined together must give
 * the same pictures as the file. Hand-built streams go through ExpectFrames, which compares body,
 * subtype, status and sequence number for input fed whole and byte by byte. Other tests drive a
 * StreamRoad or an analyzer directly, where it matters what is kept between calls or returned
 * without a flush.
 */
#include "ESParse/StartCode.h"
#include "ESParse/SyntaxWriter.h"
#include "RawStream/RawSamples.h"
#include "StreamAnalzyer/RawStream/RawMPEG4Stream.h"
#include "Support/LogCapture.h"

#include <gmock/gmock.h>

namespace Tovra::Vexil::Testing {
namespace {

using Syntax::H264Slice;
using Syntax::H264Sps;
using Syntax::SvacSequence;
using Syntax::SvacSlice;
using testing::Each;
using testing::ElementsAre;

constexpr int kTop = kPictureTopField;
constexpr int kBottom = kPictureBottomField;
constexpr int kWholeFrame = kPictureFrame;

TEST(RawStream, PayloadsDecodeToTheSamePictures)
{
    std::vector<RawEncoding> encodings = RawEncodings();
    // Delimiters and SEI are not where ffprobe has them, and the first delimiter of H.264 is dropped.
    encodings.push_back({kStreamH264, kEncodeH264, "h264", "-c:v libx264 -x264-params aud=1"});
    // The hash option adds an SEI unit with a checksum to each picture.
    encodings.push_back({kStreamH265, kEncodeH265, "hevc", "-c:v libx265 -x265-params log-level=none:aud=1:hash=1"});
    for (const RawEncoding& encoding : encodings) {
        SCOPED_TRACE(encoding.options);
        const std::string file = encoding.File();
        const std::vector<std::string> pictures = DecodedChecksums(file);
        // Without this count, a decoder that gave nothing for the file and nothing for the frames
        // would pass as equal.
        ASSERT_EQ(pictures.size(), size_t{kClipFrames});
        for (const Frames& frames : {ParseStream(ReadFile(file)), FileRoad(file).frames}) {
            EXPECT_EQ(frames.size(), pictures.size());
            // ffmpeg writes raw MPEG-2 under the name mpeg2video but reads it under mpegvideo.
            EXPECT_EQ(DecodedChecksums(Concat(Bodies(frames)),
                                       encoding.streamType == kStreamMPEG2 ? "mpegvideo" : encoding.format),
                      pictures);
        }
    }
}

/// One frame that a hand-built stream has to give.
struct Expected {
    // The units are joined to form both the input and the expected body, so every byte listed here
    // has to come back in this frame.
    std::vector<Bytes> units;
    int subtype;
    uint32_t status = kStatusOk;
};

/// Parses `lead` and the units of the frames, whole and a byte at a time.
Frames ExpectFrames(int streamType, const std::vector<Expected>& expected, const Bytes& lead = {})
{
    // Holds body, subtype, status and sequence number. The number is taken before the entry is
    // added, so the first frame has 1.
    std::vector<std::tuple<Bytes, int, uint32_t, int>> wanted;
    // The lead goes into the stream but into no expected frame, so the parser has to drop it.
    Bytes stream = lead;
    for (const Expected& frame : expected) {
        wanted.emplace_back(Concat(frame.units), frame.subtype, frame.status, wanted.size() + 1);
        stream = Concat({stream, Concat(frame.units)});
    }
    Frames frames;
    for (const size_t chunkSize : {kWhole, size_t{1}}) {
        frames = ParseStream(stream, streamType, chunkSize);
        decltype(wanted) got;
        for (const Frame& frame : frames)
            got.emplace_back(frame.body, frame.framesubtype, frame.valid, frame.frameseq);
        EXPECT_EQ(got, wanted) << "in chunks of " << chunkSize;
    }
    // These are the frames of the last pass, the one fed a byte at a time.
    return frames;
}

const Bytes kSps = H264Sps{}.Unit();
// H.264 slice types 5 to 9 state that all slices of the picture share the type: 5 is P, 6 is B and
// 7 is I.
const Bytes kIdr = H264Slice{.sliceType = 7, .idr = true}.Unit();
const Bytes kP = H264Slice{.sliceType = 5, .frameNum = 1}.Unit();
const Bytes kDelimiter{0, 0, 0, 1, 0x09, 0x30};

TEST(RawH264, AFrameRunsFromItsFirstUnitToTheNextPicture)
{
    const Bytes filler{0, 0, 1, 0x0C, 0xFF, 0x80};
    const Bytes endOfSequence{0, 0, 1, 0x0A};
    // Types 0 to 4 speak only for their own slice: 0 is P, 1 B, 3 SP and 4 SI. One B slice makes a
    // P picture B even when a P slice follows, SI makes it I, and SP leaves it P. Starting at
    // macroblock 40, these slices continue the picture before them.
    const auto continued = [](uint32_t sliceType) { return H264Slice{.sliceType = sliceType, .firstMb = 40}.Unit(); };
    ExpectFrames(kStreamH264,
                 {{{kSps, kIdr, filler}, kSubtypeI},
                  {{kP, filler, continued(1), continued(0)}, kSubtypeB},
                  {{kDelimiter, kP, continued(4), endOfSequence}, kSubtypeI},
                  {{Slice(kP, 1), continued(3), endOfSequence}, kSubtypeP},
                  // The header byte of an empty unit may begin the next start code.
                  {{kP, Bytes{0, 0, 1}}, kSubtypeP},
                  {{Slice(kP, 1)}, kSubtypeP}},
                 Concat({{7, 0, 0}, kP, kDelimiter}));
}

TEST(RawH264, AFieldWithoutAPartnerIsMarkedAndSparesTheFramesAfterIt)
{
    // Each field or frame consists of two slices, the second starting at macroblock 9, so a
    // further slice must not pass for the second field.
    const auto picture = [](uint32_t sliceType, uint32_t frameNum, int picstruct) {
        return Concat(
            {H264Slice{sliceType, frameNum, picstruct}.Unit(), H264Slice{sliceType, frameNum, picstruct, 9}.Unit()});
    };
    ExpectFrames(kStreamH264,
                 {{{H264Sps{.interlaced = true}.Unit(), picture(7, 0, kTop), picture(5, 0, kBottom)}, kSubtypeI},
                  {{picture(5, 1, kTop)}, kSubtypeP, kStatusIncomplete},
                  {{picture(6, 1, kTop)}, kSubtypeB, kStatusIncomplete},
                  {{picture(5, 2, kBottom), picture(5, 2, kTop)}, kSubtypeP},
                  {{picture(5, 3, kBottom)}, kSubtypeP, kStatusIncomplete},
                  {{picture(7, 3, kWholeFrame)}, kSubtypeI},
                  {{picture(5, 4, kWholeFrame)}, kSubtypeP},
                  {{picture(5, 5, kTop)}, kSubtypeP, kStatusIncomplete},
                  {{picture(5, 6, kWholeFrame)}, kSubtypeP},
                  {{kDelimiter, picture(5, 7, kWholeFrame)}, kSubtypeP}});
}

TEST(RawH264, AFlushKeepsWhatBeginsTheNextFrame)
{
    StreamRoad road(kStreamH264);
    // The five bytes that begin the next picture must survive the flush, as the next call brings
    // only the rest of it.
    EXPECT_THAT(Bodies(road.Parse(Concat({kSps, kIdr, Slice(kP, 0, 5)}))), ElementsAre(Concat({kSps, kIdr})));
    // This time the cut goes through a parameter set, which must not be attached to the picture in
    // front of it.
    EXPECT_THAT(Bodies(road.Parse(Concat({Slice(kP, 5), Slice(kSps, 0, 9)}))), ElementsAre(kP));
    const Frames last = road.Parse(Concat({Slice(kSps, 9), kIdr}));
    EXPECT_THAT(Bodies(last), ElementsAre(Concat({kSps, kIdr})));
    EXPECT_THAT(Field(last, &Frame::width), ElementsAre(1920));
}

TEST(RawH264, NeitherJunkNorAnEndlessFrameIsKept)
{
    const auto keptBytes = [](const StreamRoad& road) {
        const uint8_t* kept = nullptr;
        int length = 0;
        EXPECT_EQ(VX_GetRemainData(road.Handle(), &kept, &length), VX_OK);
        return length;
    };
    const Bytes megabyte(1 << 20, 0x55);
    StreamRoad road(kStreamH264);
    road.Feed(Concat({kP, megabyte}));
    // No parameter set has come yet, so the slice opens no frame. Up to three bytes may stay,
    // since a start code can be cut by the end of the input.
    EXPECT_LE(keptBytes(road), 3);

    // Capturing starts only here, so the message cannot stem from the junk above.
    const LogCapture log;
    road.Feed(Concat({kSps, kIdr}));
    // The loop runs while fed is at most kMaxFrameSize, so the total ends above the limit. The
    // filling holds no start code, so no frame can end within it.
    for (int fed = 0; fed <= kMaxFrameSize; fed += megabyte.size())
        EXPECT_TRUE(road.Feed(megabyte).empty());
    EXPECT_LE(keptBytes(road), 3);
    EXPECT_TRUE(log.Contains("dropped"));
    // The slice at macroblock 40 continues the dropped picture and must go with it; the next frame
    // starts at kP.
    EXPECT_THAT(Bodies(road.Parse(Concat({H264Slice{.firstMb = 40}.Unit(), kP}))), ElementsAre(kP));
}

TEST(RawH265, SeiAndDelimitersStayWithThePictureBefore)
{
    const Bytes pps{0, 0, 0, 1, 0x44, 1, 0xC1};
    const Bytes idr{0, 0, 1, 0x26, 1, 0xAE};
    const Bytes first{0, 0, 0, 1, 0x00, 1, 0xD4};
    // The top bit of the byte behind the two-byte unit header marks the first slice of a picture:
    // 0xD4 has it set, 0x54 does not.
    const Bytes further{0, 0, 1, 0x00, 1, 0x54};
    const Bytes sei{0, 0, 1, 0x4E, 1, 0x80};
    const Bytes delimiter{0, 0, 0, 1, 0x46, 1, 0x50};
    // Parameter sets open the next frame, unlike the delimiter and the SEI. The zero in the lead
    // is dropped too, as a start code takes in only one zero in front of 00 00 01.
    ExpectFrames(
        kStreamH265,
        {{{pps, pps, idr, delimiter, sei}, kSubtypeI}, {{first, further}, kSubtypeP}, {{pps, first}, kSubtypeP}},
        {9, 9, 0});
}

TEST(RawSvac, ATopFieldWaitsForItsPartner)
{
    const auto picture = [](int type, int picstruct) { return SvacSlice{type, picstruct}.Unit(); };
    const Bytes sequence = SvacSequence{.progressive = false}.Unit();
    // A bottom field that comes first is incomplete at once, and so is a top field followed by
    // another top field. A whole frame behind a top field is taken as its partner, whereas in the
    // H.264 test above it leaves the field alone. The pair takes the subtype of its first picture.
    const Frames frames = ExpectFrames(kStreamSVAC,
                                       {{{sequence, picture(kSubtypeI, kTop), picture(kSubtypeP, kBottom)}, kSubtypeI},
                                        {{picture(kSubtypeB, kBottom)}, kSubtypeB, kStatusIncomplete},
                                        {{picture(kSubtypeP, kTop)}, kSubtypeP, kStatusIncomplete},
                                        {{picture(kSubtypeB, kTop), picture(kSubtypeP, kWholeFrame)}, kSubtypeB},
                                        {{sequence, picture(kSubtypeI, kWholeFrame)}, kSubtypeI}},
                                       {9});
    // Frames made of a single field report the full height as well.
    EXPECT_THAT(Field(frames, &Frame::height), Each(1088));
    EXPECT_THAT(Field(frames, &Frame::rate), Each(30));
}

TEST(RawSvac, UnitsThatLookLikePesPacketsAreDetectedWithoutAFlush)
{
    constexpr size_t kRepeats = 10;
    Bytes stream = Concat(std::vector<Bytes>(kRepeats, RawSvac().bytes));
    // Setting the top bit of the byte behind the start code turns 0x60 into 0xE0, for example,
    // which is the stream id of a video PES packet.
    for (const ESUnit unit : ESUnits(stream))
        stream[unit.pos + kStartCodeSize] |= 0x80;
    StreamRoad road;
    // Without a flush the last picture stays back, because only the start of another one would
    // show that it is complete.
    EXPECT_EQ(road.Feed(stream, 1400).size(), kRepeats * kClipFrames - 1);
    EXPECT_EQ(road.StreamType(), kStreamSVAC);
}

TEST(RawMPEG2, ABadHeaderMarksOnlyItsFrame)
{
    const std::vector<Packet> clip = Mpeg2Clip();
    Bytes damaged = clip[10].bytes;
    // Bytes 4 to 6 hold the width and height, and the low half of byte 7 the rate code. It becomes
    // 15, which stands for no rate, while the size stays intact.
    damaged[7] |= 0x0F; // frame_rate_code
    const Bytes sequenceEnd{0, 0, 1, 0xB7};
    const Frames frames = ExpectFrames(kStreamMPEG2,
                                       {{{clip[0].bytes}, kSubtypeI},
                                        {{damaged}, kSubtypeI, kStatusBadESHeader},
                                        {{clip[11].bytes, sequenceEnd}, kSubtypeP}},
                                       Slice(clip[1].bytes, 4));
    EXPECT_THAT(Field(frames, &Frame::width), Each(kClipWidth));
}

const Bytes kVideoObject{0, 0, 1, 0};
const Bytes kIVop{0, 0, 1, 0xB6, 0x10, 0x55};
// The top two bits behind the start code give the picture type: 0x10 has 00 for I, and 0x50 has 01
// for P.
const Bytes kPVop{0, 0, 1, 0xB6, 0x50, 0x55};

TEST(RawMPEG4, TheRateComesFromTheLayerOrFromUserData)
{
    const Bytes vol = Syntax::Mpeg4Vol{}.Unit();
    const Bytes volWithRate12{0, 0, 1, 0x20, 0x00, 0xCA, 0xFF, 0xFF, 0xFF, 0x67, 0xFF, 0xFF};
    const auto userData = [](uint8_t rate) { return Bytes{0, 0, 1, 0xB2, 1, 2, 3, 4, 5, 6, rate}; };
    // The seventh byte of the user data replaces the layer's 30, with 255 standing for 1 and the
    // unusable 0 and 101 giving 25. Text is not taken for a rate, although the seventh byte of
    // "Encoder 1.0" is r, or 114. The layer with rate 12 keeps it whatever the user data says.
    const std::pair<Bytes, int> cases[] = {
        {vol, 30},
        {Concat({vol, userData(50)}), 50},
        {Concat({vol, userData(255)}), 1},
        {Concat({vol, userData(101)}), 25},
        {Concat({vol, userData(0)}), 25},
        {Concat({vol, ByteWriter().BE32(0x1B2).Text("Encoder 1.0")}), 30},
        {Concat({volWithRate12, userData(50)}), 12},
    };
    for (const auto& [headers, rate] : cases) {
        const Frames frames =
            ExpectFrames(kStreamMPEG4Old, {{{kVideoObject, headers, kIVop}, kSubtypeI}, {{kPVop}, kSubtypeP}});
        EXPECT_THAT(Field(frames, &Frame::rate), Each(rate));
    }
}

TEST(RawMPEG4, AGroupHeaderGivesTheTimeOfDay)
{
    // The fields are five bits of hour, six of minute, a marker bit, six of second and two flags.
    const Bytes group = Syntax::Writer().U(5, 13).U(6, 45).Flag(true).U(6, 59).U(2, 0).Header(0xB3);
    const Frame frame = ExpectFrames(kStreamMPEG4, {{{kVideoObject, group, kIVop}, kSubtypeI}}).at(0);
    EXPECT_EQ(std::tie(frame.hour, frame.minute, frame.second, frame.timestamp), std::make_tuple(13, 45, 59, 0U));
}

TEST(RawMPEG4, HeadersOfAHundredBytesEndAtTheirOwnPicture)
{
    // The video object takes 4 bytes, so 92 more put the picture's start code at 96 to 99, just
    // inside the first hundred bytes. With 93 it ends at 100, and the headers become a frame of
    // their own with subtype I.
    ExpectFrames(kStreamMPEG4, {{{kVideoObject, Bytes(92, 7), kPVop}, kSubtypeP}});
    ExpectFrames(kStreamMPEG4, {{{kVideoObject, Bytes(93, 7)}, kSubtypeI}, {{kPVop}, kSubtypeP}});
}

TEST(RawMPEG4, AudioOfAWrongLengthEndsAtTheNextHead)
{
    const Bytes samples(40, 0x55);
    // The header announces 40 bytes, but only 30 - 8 = 22 follow before the next head.
    const Bytes cut = Slice(RawAudioFrame(samples), 0, 30);
    // Rate index 9 gives 48000, while 14 gives 8000, the same as the default index 2 in the cut
    // frame.
    const Frames frames = ParseStream(
        Concat({RawAudioFrame(samples, kEncodePCM8, 9), cut, RawAudioFrame(samples, kEncodePCM16, 14)}), kStreamMPEG4);
    ASSERT_THAT(Field(frames, &Frame::valid), ElementsAre(kStatusOk, kStatusBadLength, kStatusOk));
    EXPECT_EQ(frames[1].data, cut);
    EXPECT_THAT(Field(frames, &Frame::samplespersec), ElementsAre(48000, 8000, 8000));
    EXPECT_THAT(Field(frames, &Frame::bitspersample), ElementsAre(8, 16, 16));
    EXPECT_THAT(Field(frames, &Frame::streamtype), Each(kStreamAudio));
}

TEST(RawMPEG4, TheLongAudioHeaderIsTrusted)
{
    struct Sink : IFrameCallBack {
        int OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo*) override
        {
            // The body is copied during the callback, so the comparison at the end does not need
            // the frame to last.
            bodies.emplace_back(frame.Body().begin(), frame.Body().end());
            return kOk;
        }
        std::vector<Bytes> bodies;
    } sink;
    const Bytes samples(40, 0x55);
    // The frame takes 16 + 40 = 56 bytes, and the four behind it begin no new head, so the end of
    // the payload has to come from the header.
    const Bytes stream = Concat({RawAudioFrame(samples, kEncodeG711A, 2, 16), Bytes(4, 9)});
    CRawMPEG4StreamEx analyzer;
    CLogicData view;
    EXPECT_EQ(FeedAnalyzer(analyzer, view, stream, sink), kOk);
    EXPECT_THAT(sink.bodies, ElementsAre(samples));
}

} // namespace
} // namespace Tovra::Vexil::Testing
