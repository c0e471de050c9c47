/*
 * Checks how the H.264, H.265 and SVAC parsers get size, rate, frame type and picture structure
 * from headers that are written bit by bit. Parsers remember parameter sets and sizes from one
 * call to the next, so the order of calls on one parser is part of most tests: a good set goes in
 * first, then a slice, a damaged unit or nothing but a predicted frame. Describe shows what Parse
 * leaves in a frame, while PicSize asks the parser class without any remembered state. Rejected or
 * truncated input must leave the remembered values usable.
 */
#include "ESParse/Described.h"
#include "ESParse/H264ESParser.h"
#include "ESParse/H265ESParser.h"
#include "ESParse/SvacESParser.h"
#include "ESParse/SyntaxWriter.h"
#include "StreamAnalzyer/MPEG-2/Pictures.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace Tovra::Vexil {
namespace {

using namespace Syntax;
using Testing::LogCapture;

const Bytes kIdr = H264Slice{.sliceType = 7, .idr = true}.Unit();
const Bytes kPredicted = H264Slice{.sliceType = 5}.Unit();

TEST(H264Parser, ReadsSizeAndRate)
{
    // The coded height is 68 x 16 = 1088, or 34 x 16 x 2 when interlaced. The crop counts in units
    // of 2 lines for 4:2:0, 4 when also interlaced, and 1 for the other chroma formats, so 4, 2
    // and 8 units each remove 8 lines. The rate is timeScale / (2 x unitsInTick), cut to a whole
    // number: 60000 / 2002 gives 29. The last row has a time scale above the signed 32-bit range.
    // Without timing the rate is 25.
    const struct {
        H264Sps sps;
        int height;
        int rate;
    } cases[] = {
        {{.cropBottom = 4}, 1080, 25},
        {{.heightInMapUnits = 34, .interlaced = true, .cropBottom = 2}, 1080, 25},
        {{.chromaFormat = 0, .cropBottom = 8}, 1080, 25},
        {{.chromaFormat = 2, .cropBottom = 8}, 1080, 25},
        {{.chromaFormat = 3, .cropBottom = 8}, 1080, 25},
        {{.pocType = 0, .unitsInTick = 1, .timeScale = 100}, 1088, 50},
        {{.pocType = 1, .unitsInTick = 1001, .timeScale = 60000}, 1088, 29},
        {{.scalingLists = true, .unitsInTick = 3, .timeScale = 72}, 1088, 12},
        {{.unitsInTick = 100'000'000, .timeScale = 3'000'000'000}, 1088, 15},
    };
    for (const auto& row : cases) {
        const Bytes frame = Concat({row.sps.Unit(), H264Slice{7, 0, kPictureFrame}.Unit()});
        CH264ESParser parser;
        EXPECT_EQ(Describe(parser, frame), (Described{kSubtypeI, 1920, row.height, row.rate, kPictureFrame}));
        // The slice behind the cut begins with a start code, and its bits must not be taken for
        // the rest of the set.
        ExpectNoOtherSizeWhenCut<CH264ESParser>(frame, {1920, row.height}, kIdr);
    }
}

TEST(H264Parser, ARejectedSetChangesNothing)
{
    // A null message means that the set is turned down without a log line. A width of 2^27
    // macroblocks would make 2^31 pixels, too many for an int, and a crop of 600 units would
    // remove 1200 of 1088 lines.
    const std::pair<H264Sps, const char*> cases[] = {
        {{.id = 32}, "sps_id out of range"},
        {{.chromaFormat = 4}, nullptr},
        {{.chromaDepth = 10}, "Different chroma and luma bit depth."},
        {{.lumaDepth = 15, .chromaDepth = 15}, "Illagel bit depth."},
        {{.log2MaxFrameNumMinus4 = 13}, nullptr},
        {{.log2MaxFrameNumMinus4 = 9, .pocType = 0, .pocValue = 13}, "Out of range."},
        {{.pocType = 1, .pocValue = 16}, nullptr},
        {{.pocType = 3}, nullptr},
        {{.widthInMbs = 1U << 27}, nullptr},
        {{.cropBottom = 600}, nullptr},
    };
    // A slice carries field bits only under an interlaced set. Reading it as a bottom field thus
    // proves that the earlier set, of 64 x (16 x 2) pixels, is still the one in use.
    const Bytes field = H264Slice{.sliceType = 7, .picstruct = kPictureBottomField}.Unit();
    for (const auto& [sps, message] : cases) {
        CH264ESParser parser;
        Describe(parser, H264Sps{.widthInMbs = 4, .heightInMapUnits = 1, .interlaced = true}.Unit());
        // Capturing starts after the good set, so the lines seen belong to the rejected one.
        const LogCapture log;
        EXPECT_EQ(Describe(parser, Concat({sps.Unit(), field})),
                  (Described{kSubtypeI, 64, 32, 25, kPictureBottomField}));
        EXPECT_TRUE(message ? log.Contains(message) : log.Lines().empty());
        EXPECT_EQ(PicSize<CH264ESParser>(sps.Unit()), kNoSize);
    }
}

TEST(H264Parser, LaterFramesInheritFromTheKeyFrame)
{
    // Before any set is known, only the slice type can be told. Later a key frame without its own
    // set still has the remembered size, rate and structure, but the predicted frame after it
    // keeps only size and rate and has an unknown structure.
    CH264ESParser parser;
    EXPECT_EQ(Describe(parser, kPredicted), Described{kSubtypeP});
    Describe(parser, Concat({H264Sps{}.Unit(), kIdr}));
    EXPECT_EQ(Describe(parser, kPredicted), (Described{kSubtypeP, 1920, 1088, 25, kPictureFrame}));
    EXPECT_EQ(Describe(parser, kIdr), (Described{kSubtypeI, 1920, 1088, 25, kPictureFrame}));
    EXPECT_EQ(Describe(parser, kPredicted), (Described{kSubtypeP, 1920, 1088, 25, kPictureUnknown}));
}

TEST(H264Parser, SlicesDecideTheType)
{
    const struct {
        H264Slice first, second;
        int type;
        int typeOfFirst;
    } cases[] = {
        {{7, 0, kPictureTopField}, {5, 0, kPictureBottomField}, kSubtypeI, kSubtypeI},
        {{0, 0, kPictureBottomField}, {0, 0, kPictureTopField}, kSubtypeP, kSubtypeP},
        {{2, 0, kPictureFrame}, {0, 0, kPictureFrame, 50}, kSubtypeP, kSubtypeI},
        {{6, 0, kPictureFrame}, {3, 0, kPictureFrame, 50}, kSubtypeUnknown, kSubtypeB},
    };
    CH264ESParser parser;
    Describe(parser, H264Sps{.interlaced = true}.Unit());
    for (const auto& row : cases) {
        const Bytes frame = Concat({row.first.Unit(), row.second.Unit()});
        EXPECT_EQ(Describe(parser, frame).type, row.type);
        // Containers that know this skip GetFrameType, so whatever the frame held before must be replaced.
        FrameInfo described{.framesubtype = row.type == kSubtypeI ? kSubtypeB : kSubtypeI};
        ASSERT_TRUE(parser.ParseWritesFrameType());
        parser.Parse(frame, described);
        EXPECT_EQ(described.framesubtype, row.type);
        EXPECT_EQ(parser.GetFrameType(frame), row.typeOfFirst);
        EXPECT_EQ(parser.GetPicStruct(frame), row.second.picstruct);
    }
    EXPECT_EQ(parser.GetFrameType(H264Sps{}.Unit()), kSubtypeUnknown);
}

// Callers must have written 2 as the sub-layer count, or the parser loses its place here. The
// first 96 bits are the general profile and level. In 0b1001 the first pair announces a profile
// alone and the second a level alone, which follow as 88 and 8 bits after 12 bits of alignment.
Writer& ProfileTierLevel(Writer& bits)
{
    // Two sub-layers: one with a profile, one with a level.
    return bits.U(96, 0x5D).U(4, 0b1001).U(12, 0).U(88, 7).U(8, 0x5D);
}

// The rate is the time scale over one unit per tick, without the halving that H.264 needs. Ahead
// of it lie three flags, one for each layer id from 0 to 2, which fit just one additional layer
// set; any other layerSetsMinus1 is only good for a set that is to be rejected.
Bytes H265Vps(uint32_t rate, uint32_t layerSetsMinus1 = 1)
{
    Writer bits;
    ProfileTierLevel(bits.U(12, 0x0C0).U(3, 2).U(17, 0x1FFFF)).Flag(false).UE(4).UE(2).UE(0);
    return bits.U(6, 2).UE(layerSetsMinus1).U(3, 0).Flag(true).U(32, 1).U(32, rate).Nal({0x40, 1});
}

/// A set that takes every optional branch on the way to the timing.
struct H265Sps {
    uint32_t id = 0;
    uint32_t chromaFormat = 1;
    uint32_t chromaDepth = 8;
    uint32_t log2PocLsbMinus4 = 4;
    uint32_t log2MinCodingBlockMinus3 = 0;
    uint32_t shortTermSets = 3;
    uint32_t negativePictures = 1;
    uint32_t longTermPictures = 2;
    uint32_t timeScale = 0; ///< In ticks of 1001; 0 leaves the VUI out.

    Bytes Unit() const
    {
        Writer bits;
        ProfileTierLevel(bits.U(4, 0).U(3, 2).Flag(true)).UE(id).UE(chromaFormat).UE(1920).UE(1088);
        // The crop of 4 units at the bottom removes 8 lines in 4:2:0, which turns 1088 into 1080.
        // The last flag announces ordering numbers for each of the three sub-layers, hence 3 * 3
        // values below.
        bits.Flag(true).UE(0).UE(0).UE(0).UE(4).UE(0).UE(chromaDepth - 8).UE(log2PocLsbMinus4).Flag(true);
        for (int i = 0; i < 3 * 3; ++i)
            bits.UE(i);
        bits.UE(log2MinCodingBlockMinus3).UE(3).UE(0).UE(3).UE(1).UE(1).U(2, 3);
        // Six lists for each of the first three sizes and two for the largest. A list of 65 has a
        // DC value in front of its 64 coefficients. A 0 stands for a list that is copied, which is
        // a cleared flag and a single number.
        for (const int coefficients : {16, 16, 0, 0, 0, 0, 64, 64, 64, 0, 0, 0, 65, 65, 0, 0, 0, 65, 65, 0}) {
            bits.Flag(coefficients != 0);
            for (int i = 0; i < std::max(coefficients, 1); ++i)
                bits.UE(20);
        }
        bits.U(2, 0).Flag(true).U(8, 0x77).UE(0).UE(2).Flag(false);
        // The first set lists two pictures. The second is predicted from it and so has 2 + 1
        // entries; as it keeps two pictures, the third has three entries again. A parser that
        // miscounts the kept pictures reads too many or too few bits and misses everything behind.
        bits.UE(shortTermSets).UE(negativePictures).UE(1).UE(3).Flag(true).UE(1).Flag(false);
        bits.Flag(true).Flag(false).UE(2).U(1, 1).U(2, 0b01).U(2, 0b00); // keeps two pictures of three
        bits.Flag(true).Flag(true).UE(0).U(2, 0b00).U(2, 0b00).U(2, 0b00);
        // Each long-term picture takes 9 bits, 8 for the order count (log2PocLsbMinus4 + 4) and
        // one flag, so these 18 bits fit the defaults only.
        bits.Flag(true).UE(longTermPictures).U(2 * 9, 0x12345).U(2, 0).Flag(timeScale != 0);
        // The display window in front of the timing has to be skipped without changing the picture
        // size.
        if (timeScale != 0)
            bits.U(4, 0).U(3, 0).Flag(true).UE(1).UE(2).UE(3).UE(4).Flag(true).U(32, 1001).U(32, timeScale);
        return bits.Nal({0x42, 1});
    }
};

/// Allows dependent segments and has two extra header bits.
const Bytes kH265Pps = Writer().UE(0).UE(0).Flag(true).Flag(false).U(3, 2).Nal({0x44, 1});
// H.265 numbers its slice types differently from H.264, where P is 0 and B is 1.
constexpr uint32_t kH265B = 0, kH265P = 1, kH265I = 2;

Bytes H265Slice(uint32_t sliceType, bool first = true, bool dependent = false)
{
    Writer bits;
    bits.Flag(first).UE(0);
    if (!first)
        bits.Flag(dependent).U(9, 300); // of 30 x 17 coding tree blocks
    return bits.U(2, 0).UE(sliceType).U(64, kSliceData).Nal({0x02, 1});
}

TEST(H265Parser, TheRateOfTheVuiHoldsOverThatOfTheVps)
{
    const auto rateOf = [](const Bytes& vps, uint32_t timeScale) {
        CH265ESParser parser;
        const Bytes frame = Concat({vps, H265Sps{.timeScale = timeScale}.Unit(), kH265Pps, H265Slice(kH265I)});
        const Described key = Describe(parser, frame);
        // The rate is compared with itself here, so that this line checks all the other values and
        // leaves the rate to the caller.
        EXPECT_EQ(key, (Described{kSubtypeI, 1920, 1080, key.rate}));
        EXPECT_EQ(Describe(parser, H265Slice(kH265P)), (Described{kSubtypeP, 1920, 1080, key.rate}));
        EXPECT_EQ(PicSize<CH265ESParser>(frame), Size(1920, 1080));
        return key.rate;
    };
    const LogCapture log;
    EXPECT_EQ(rateOf({}, 0), 25);
    EXPECT_EQ(rateOf(H265Vps(12), 0), 12);
    EXPECT_TRUE(log.Lines().empty());
    // 30000 / 1001 is cut to 29. The message is due only where both sources give a rate and the
    // two differ.
    EXPECT_EQ(rateOf(H265Vps(12), 30000), 29);
    EXPECT_TRUE(log.Contains("Rate is not same in VPS and VUI, prior to use VUI"));
}

TEST(H265Parser, TheMostPredictedSliceDecidesTheType)
{
    CH265ESParser parser;
    // This call also stores the two sets, without which the slices below could not be read.
    EXPECT_EQ(parser.GetFrameType(Concat({H265Sps{}.Unit(), kH265Pps})), kSubtypeUnknown);
    EXPECT_EQ(parser.GetFrameType(Concat({H265Slice(kH265I), H265Slice(kH265B, false)})), kSubtypeB);
    EXPECT_EQ(parser.GetFrameType(Concat({H265Slice(kH265B), H265Slice(kH265I, false)})), kSubtypeB);
    EXPECT_EQ(parser.GetFrameType(Concat({H265Slice(kH265P), H265Slice(kH265I, false)})), kSubtypeP);
    // A dependent segment takes its type from the slice before it, so the B written here must not
    // count.
    EXPECT_EQ(parser.GetFrameType(Concat({H265Slice(kH265I), H265Slice(kH265B, false, true)})), kSubtypeI);

    const LogCapture log;
    EXPECT_EQ(parser.GetFrameType(Concat({{7}, H265Slice(kH265I), H265Slice(5, false)})), kSubtypeI);
    EXPECT_TRUE(log.Contains("Unknown Slice Type 5"));
    EXPECT_TRUE(log.Contains("MAYBE something wrong in H265 data."));
}

TEST(H265Parser, ARejectedUnitEndsTheFrameAndSparesTheNext)
{
    // A null message again stands for silence. The last two units are a slice whose forbidden
    // header bit is set and a picture set without any content.
    const std::pair<Bytes, const char*> cases[] = {
        {H265Sps{.id = 16}.Unit(), "sps id  is out of range."},
        {H265Sps{.chromaFormat = 4}.Unit(), "chroma_format_idc is invalid."},
        {H265Sps{.chromaDepth = 10}.Unit(), "bit_depth_luma not equal bit_depth_chroma."},
        {H265Sps{.log2PocLsbMinus4 = 13}.Unit(), "pic_order_cnt_lsb out range."},
        {H265Sps{.log2MinCodingBlockMinus3 = 1000}.Unit(), "log2_min_luma_coding_block_size Invalid."},
        {H265Sps{.shortTermSets = 65}.Unit(), nullptr},
        {H265Sps{.negativePictures = 4'000'000'000}.Unit(), nullptr},
        {H265Sps{.longTermPictures = 33}.Unit(), nullptr},
        {H265Vps(25, 1024), nullptr},
        {{0, 0, 1, 0x82, 1, 0x80}, nullptr},
        {{0, 0, 1, 0x44, 1}, nullptr},
    };
    for (const auto& [unit, message] : cases) {
        CH265ESParser parser;
        Describe(parser, Concat({H265Sps{}.Unit(), kH265Pps, H265Slice(kH265I)}));
        const LogCapture log;
        // The key slice behind the bad unit is not reached, which is why the type stays unknown
        // although size and rate are still filled in.
        EXPECT_EQ(Describe(parser, Concat({unit, {0, 0, 1, 0x26, 1, 0xFF}})),
                  (Described{kSubtypeUnknown, 1920, 1080, 25, 0, -1}));
        EXPECT_TRUE(message ? log.Contains(message) : log.Lines().empty());
        // Reading this slice takes the address width from the old sequence set and the flags from
        // the old picture set, so both must have survived.
        EXPECT_EQ(parser.GetFrameType(H265Slice(kH265P, false)), kSubtypeP);
    }
}

/// Parses each access unit with one parser through ReadPictureHeaders, and with a twin through the three questions
/// that it stands for, so that what the parsers keep from unit to unit is compared too.
template <class Parser>
void ExpectOneReadingLikeThree(const std::vector<Bytes>& units)
{
    Parser once;
    Parser thrice;
    for (size_t i = 0; i < units.size(); ++i) {
        FrameInfo fast{};
        ReadPictureHeaders(once, units[i], fast);
        FrameInfo slow{};
        // Parse goes first and stores the sets, so the two later questions see even a set that
        // stands behind the slice. The single reading has to come to the same answers.
        thrice.Parse(units[i], slow);
        slow.picstruct = GetPictureStructure(thrice, units[i], slow.picstruct);
        slow.framesubtype = thrice.GetFrameType(units[i]);
        EXPECT_EQ((Described{fast.framesubtype, fast.width, fast.height, fast.rate, fast.picstruct}),
                  (Described{slow.framesubtype, slow.width, slow.height, slow.rate, slow.picstruct}))
            << "unit " << i;
    }
}

TEST(NalParsers, OneReadingOfThePicturesAnswersAsThreeDo)
{
    const H264Sps interlaced{.interlaced = true};
    const auto field = [](uint32_t sliceType, int picstruct) { return H264Slice{sliceType, 0, picstruct}.Unit(); };
    // The order of units matters, since each one is read with the sets that the earlier ones left
    // behind.
    ExpectOneReadingLikeThree<CH264ESParser>({
        Concat({H264Sps{}.Unit(), kIdr}),
        kPredicted,
        Concat({H264Slice{.sliceType = 2}.Unit(), H264Slice{.sliceType = 0, .firstMb = 50}.Unit()}),
        Concat({interlaced.Unit(), field(7, kPictureTopField), field(5, kPictureBottomField)}),
        Concat({field(0, kPictureBottomField), field(2, kPictureTopField)}),
        // Read before the set behind it, the slice is a field; read after it, a frame.
        Concat({field(0, kPictureTopField), H264Sps{}.Unit()}),
        Concat({field(0, kPictureTopField), interlaced.Unit(), H264Slice{.sliceType = 2}.Unit()}),
        field(0, kPictureBottomField),
    });

    // Read before the set behind it, the slice has two extra header bits; read after it, none.
    const Bytes plainPps = Writer().UE(0).UE(0).Flag(true).Flag(false).U(3, 0).Nal({0x44, 1});
    ExpectOneReadingLikeThree<CH265ESParser>({
        Concat({H265Vps(30), H265Sps{}.Unit(), kH265Pps, H265Slice(kH265I)}),
        Concat({H265Slice(kH265P), H265Slice(kH265B, false)}),
        Concat({H265Slice(kH265P), plainPps}),
        Concat({H265Slice(kH265P), kH265Pps, H265Slice(kH265I, false)}),
        H265Slice(kH265I),
    });
}

TEST(NalParsers, ASetThatIsCutOffGivesNoOtherSizeOrRate)
{
    const auto check = [](CESParser& parser, const Bytes& sps, const Bytes& keySlice) {
        // The whole set goes first and makes the size known. Each shorter one must then either be
        // turned down, which keeps that size, or yield the same; only the rate may fall back to
        // the default.
        for (size_t cut = sps.size(); cut > 0; --cut) {
            const Described key = Describe(parser, Concat({Testing::Slice(sps, 0, cut), keySlice}));
            EXPECT_EQ(Size(key.width, key.height), Size(1920, 1080)) << "cut at " << cut;
            EXPECT_THAT(key.rate, testing::AnyOf(29, kDefaultFrameRate)) << "cut at " << cut;
        }
    };
    CH264ESParser h264;
    CH265ESParser h265;
    check(h264, H264Sps{.cropBottom = 4, .unitsInTick = 1001, .timeScale = 60000}.Unit(), kIdr);
    check(h265, H265Sps{.timeScale = 30000}.Unit(), Concat({kH265Pps, H265Slice(kH265I)}));
    ExpectNoOtherSizeWhenCut<CH265ESParser>(H265Sps{}.Unit(), {1920, 1080}, kH265Pps);
}

TEST(SvacParser, ReadsAndRemembersTheSequenceHeader)
{
    // Zero units per tick and a rate of about one half, which would be cut to 0, both end in the
    // default of 25. The size that is reported for 46 macroblock rows is 720 and not 46 x 16 =
    // 736.
    const std::pair<SvacSequence, Described> cases[] = {
        {{}, {kSubtypeI, 1920, 1080, 30}},
        {{.widthInMbs = 80, .heightInMbs = 46, .twoByteHeader = true}, {kSubtypeI, 1280, 720, 30}},
        {{.doubled = true, .unitsInTick = 0}, {kSubtypeI, 3840, 2160, 25}},
        {{.unitsInTick = 0xFFFFFFFF, .timeScale = 0x80000000}, {kSubtypeI, 1920, 1080, 25}},
    };
    // Taken by value, because the expected type is changed for each of the steps below.
    for (auto [sequence, expected] : cases) {
        CSvacESParser parser;
        EXPECT_EQ(Describe(parser, Concat({sequence.Unit(), SvacSlice{kSubtypeI}.Unit()})), expected);

        // Neither a header behind the first slice nor one that is cut short counts.
        Bytes other = SvacSequence{.widthInMbs = 22}.Unit();
        // Had the other header counted, the width would be 22 x 16 = 352. The slice written as
        // kSubtypeB is expected to be reported as kSubtypeP.
        expected.type = kSubtypeP;
        EXPECT_EQ(Describe(parser, Concat({SvacSlice{kSubtypeB}.Unit(), other})), expected);
        other.resize(8);
        expected.type = kSubtypeUnknown;
        EXPECT_EQ(Describe(parser, other), expected);
        // For the same eight bytes that leave the type unknown in Parse, GetFrameType answers P.
        EXPECT_EQ(parser.GetFrameType(other), kSubtypeP);
    }
}

TEST(NalParsers, KnowWherePicturesBegin)
{
    CH264ESParser h264;
    CH265ESParser h265;
    CSvacESParser svac;
    // A slice starts a frame only if its first block is the first of the picture: 0x88 begins with
    // a 1 bit, which codes macroblock 0, while 0x48 begins with 010, which codes 1. Where the unit
    // ends before that field, H.264 and H.265 still see a picture but no start. Delimiters and
    // parameter sets start a frame without being a picture. No parser has seen a set, so the
    // answers must not depend on one.
    const struct {
        CESParser& parser;
        Bytes unit;
        bool hasPicture;
        bool isFrameStart;
    } cases[] = {
        {h264, {0x65}, true, false},         {h264, {0x65, 0x88}, true, true},   {h264, {0x41, 0x48}, true, false},
        {h264, {0x09}, false, true},         {h264, {0x0C, 0xFF}, false, false}, {h265, {0x40, 1}, false, true},
        {h265, {0x26, 1, 0x80}, true, true}, {h265, {0x26, 1}, true, false},     {h265, {0x4E, 1, 0x80}, false, false},
        {svac, {0xC4}, true, true},          {svac, {0xE4}, false, true},        {svac, {0xE8}, false, false},
    };
    for (const auto& row : cases) {
        const Bytes data = Concat({{0, 0, 1}, row.unit});
        EXPECT_EQ(row.parser.HasPicture(data), row.hasPicture) << testing::PrintToString(row.unit);
        EXPECT_EQ(row.parser.IsFrameStart(data), row.isFrameStart) << testing::PrintToString(row.unit);
    }
}

} // namespace
} // namespace Tovra::Vexil
