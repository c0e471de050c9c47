/*
 * Feeds hand-made MPEG-4, MPEG-2, FLV1 and JPEG headers to their parsers and compares the answers
 * with tables. The headers are mostly written bit by bit, so a row can spoil one field and leave
 * the rest valid. An expected Described lists type, width, height, rate, picture structure and
 * result in that order. Rows of one table may share a parser, so their order matters wherever the
 * parser remembers earlier input.
 */
#include "ESParse/Described.h"
#include "ESParse/FLV1ESParser.h"
#include "ESParse/JPEGESParser.h"
#include "ESParse/MPEG2ESParser.h"
#include "ESParse/MPEG4ESParser.h"
#include "ESParse/SyntaxWriter.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace Tovra::Vexil {
namespace {

using namespace Syntax;
using Testing::LogCapture;

// Rates are cut to whole numbers: 25000 / 2000 = 12.5 gives 12. The rate is reported even where
// the shape or the width makes the layer fail. After a layer of shape 2 the description comes from
// the next layer, but PicSize finds no size. A B5 or B6 unit in front turns this round: the result
// is -1, yet PicSize finds 352x288.
TEST(MPEG4Parser, ReadsARectangularLayer)
{
    const Bytes vol = Mpeg4Vol{}.Unit();
    const struct {
        Bytes data;
        Described expected;
        Size size;
    } cases[] = {
        {vol, {0, 352, 288, 30}, {352, 288}},
        {Mpeg4Vol{.resolution = 25000, .increment = 2000}.Unit(), {0, 352, 288, 12}, {352, 288}},
        {Mpeg4Vol{.resolution = 32, .increment = 2}.Unit(), {0, 352, 288, 16}, {352, 288}},
        {Mpeg4Vol{.resolution = 0, .increment = 0}.Unit(), {0, 352, 288, 25}, kNoSize},
        {Mpeg4Vol{.width = 0}.Unit(), {.rate = 30, .result = -1}, kNoSize},
        {Mpeg4Vol{.shape = 1}.Unit(), {.rate = 30, .result = -1}, kNoSize},
        {Concat({Mpeg4Vol{.shape = 2}.Unit(), vol}), {0, 352, 288, 30}, kNoSize},
        {Concat({{0, 0, 1, 0xB5, 0x10}, vol}), {.result = -1}, {352, 288}},
        {Concat({{0, 0, 1, 0xB6, 0x10}, vol}), {.result = -1}, {352, 288}},
        {Bytes(vol.begin(), vol.end() - 2), {.rate = 30, .result = -1}, kNoSize},
        {{0, 0, 1, 0xB6, 0xFF}, {.result = -1}, kNoSize},
    };
    CMPEG4ESParser parser;
    for (const auto& row : cases) {
        EXPECT_EQ(Describe(parser, row.data), row.expected);
        EXPECT_EQ(PicSize<CMPEG4ESParser>(row.data), row.size) << row.expected;
    }

    ExpectNoOtherSizeWhenCut<CMPEG4ESParser>(vol, {352, 288}, {0, 0, 1, 0xB6, 0x10, 0x55, 0x55});

    FrameInfo frame{.rate = 7};
    parser.Parse(Mpeg4Vol{.increment = 0}.Unit(), frame);
    EXPECT_EQ(+frame.rate, 7);
}

// The two bits behind the B6 code give the coding type: 0x80 is 10 for B, 0xC0 is 11 for a sprite,
// 0x10 is 00 for I. HasPicture needs only the code. IsFrameStart passes over the sprite and
// answers for the picture behind it.
TEST(MPEG4Parser, ASpriteIsPredictedAndBeginsNoFrame)
{
    CMPEG4ESParser parser;
    EXPECT_EQ(parser.GetFrameType(Bytes{0, 0, 1, 0xB6, 0x80}), kSubtypeB);
    EXPECT_EQ(parser.GetFrameType(Bytes{0, 0, 1, 0xB6, 0xC0}), kSubtypeP);
    EXPECT_EQ(parser.GetFrameType(Bytes{0, 0, 1, 0xB6}), kSubtypeUnknown);
    EXPECT_TRUE(parser.HasPicture(Bytes{0, 0, 1, 0xB6}));
    EXPECT_FALSE(parser.IsFrameStart(Bytes{0, 0, 1, 0xB6, 0xC0}));
    EXPECT_TRUE(parser.IsFrameStart(Bytes{0, 0, 1, 0xB6, 0xC0, 0, 0, 1, 0xB6, 0x10}));
}

// A width of 9000 needs the 14 bits of this layout, as 13 bits end at 8191. The failing rows each
// break one condition: the profile unit, the chroma format, the depth, or the kind of layer behind
// the profile.
TEST(MPEG4Parser, AStudioLayerNeedsItsProfileAndTenBits)
{
    const Bytes profile{0, 0, 1, 0xB0, 0xE2};
    const auto layer = [](uint32_t chromaFormat, uint32_t depth) {
        Writer bits;
        bits.Flag(false).U(8, 14).U(4, 1).U(2, 0).U(6, 0).U(2, chromaFormat).U(4, depth);
        return bits.Flag(true).U(14, 9000).Flag(true).U(14, 1080).Header(0x20);
    };
    ExpectNoOtherSizeWhenCut<CMPEG4ESParser>(Concat({profile, layer(1, 10)}), {9000, 1080});

    const std::pair<Bytes, const char*> cases[] = {
        {layer(1, 10), "MPEG4 Invalid data."},
        {Concat({profile, layer(0, 10)}), "MPEG4 illegal chroma format"},
        {Concat({profile, layer(1, 8)}), "MPEG4 error patch"},
        {Concat({profile, Mpeg4Vol{}.Unit()}), "MPEG4 error patch"},
    };
    for (const auto& [data, message] : cases) {
        const LogCapture log;
        EXPECT_EQ(PicSize<CMPEG4ESParser>(data), kNoSize);
        EXPECT_TRUE(log.Contains(message)) << message;
    }
}

TEST(MPEG4Parser, KnowsTheRateLayoutsOfFourEncoders)
{
    const struct {
        Bytes vol;
        int rate;
        bool rateFromVol;
    } cases[] = {
        {{0x55, 0xC8, 0x88, 0xBA, 0x98, 0x60, 0xFA, 0x40}, 29, false}, // 30000 / 1001
        {{0x55, 0xC8, 0x88, 0xBA, 0x98, 0x60, 0x00, 0x00}, 99, false},
        {{0x00, 0x86, 0x00, 0x00, 0x50, 0, 0, 0}, 20, false},
        {{0x00, 0x86, 0x00, 0x00, 0xF0, 0, 0, 0}, 25, false},
        {{0x00, 0xC8, 0x08, 0x80, 0xF7, 0x80, 0, 0}, 15, false},
        {{0x00, 0xCA, 0, 0, 0, 0x67, 0, 0}, 12, true},
        {{0x00, 0xC4, 0x8D, 0x88, 0, 0xCD, 0, 0}, 99, false},
    };
    for (const auto& row : cases) {
        // The 99 is a mark: a row that expects it shows that the rate was left alone.
        FrameInfo frame{.rate = 99};
        bool rateFromVol = false;
        CMPEG4ESParser::GetVolFrameRate(row.vol, frame, rateFromVol);
        EXPECT_EQ(+frame.rate, row.rate);
        EXPECT_EQ(rateFromVol, row.rateFromVol);
    }
}

Bytes Mpeg2Sequence(uint32_t width, uint32_t aspect, uint32_t rateCode)
{
    return Writer().U(12, width).U(12, 576).U(4, aspect).U(4, rateCode).U(32, 0xFFFFE018).Header(0xB3);
}

Bytes Mpeg2Picture(uint32_t codingType, uint32_t fCodes, const Bytes& between = {})
{
    return Concat({Writer().U(10, 5).U(3, codingType).U(16, 0xFFFF).Header(0x00),
                   between,
                   Writer().U(4, 8).U(16, fCodes).U(2, 0).U(2, kPictureTopField).Header(0xB5),
                   {0, 0, 1, 1, 0x55}});
}

// One parser takes all steps in order, because pictures are described with the size and rate kept
// from before. The fourth step sets 720x576 at 29; none of the four spoilt steps after it changes
// that, and the P and B pictures still report it. Each spoilt step has its own result, from -1 for
// a width of 0 to -4 for an extension without a sequence header.
TEST(MPEG2Parser, PicturesGetTheLastGoodSequenceHeader)
{
    const Bytes intra = Mpeg2Picture(1, 0xFFFF);
    // The two bits after the first fifteen extend the width: a 1 there adds 1 << 12 = 4096 to the
    // 720 of the sequence header.
    const Bytes sizeExtension = Writer().U(4, 1).U(11, 0x485).U(2, 1).U(2, 0).U(29, 0x10000).Header(0xB5);
    const std::pair<Bytes, Described> steps[] = {
        {intra, {kSubtypeI, 0, 0, 0, kPictureTopField}},
        {Concat({Mpeg2Sequence(720, 2, 1), intra}), {kSubtypeI, 720, 576, 23, kPictureTopField}},
        {Concat({Mpeg2Sequence(720, 2, 7), sizeExtension, intra}), {kSubtypeI, 720 + 4096, 576, 59, kPictureTopField}},
        {Concat({Mpeg2Sequence(720, 2, 4), intra}), {kSubtypeI, 720, 576, 29, kPictureTopField}},
        {Concat({Mpeg2Sequence(0, 2, 3), intra}), {.result = -1}},
        {Concat({Mpeg2Sequence(352, 0, 3), intra}), {.result = -2}},
        {Concat({Mpeg2Sequence(352, 2, 13), intra}), {.result = -3}},
        {Concat({sizeExtension, intra}), {.result = -4}},
        {Mpeg2Picture(2, 0x1FFF, {0, 0, 1, 0xB2, 7}), {0, 720, 576, 29, 0, -4}},
        {Mpeg2Picture(2, 0x1FFF), {kSubtypeP, 720, 576, 29, kPictureTopField}},
        {Mpeg2Picture(3, 0xFFF1), {kSubtypeB, 720, 576, 29, kPictureTopField}},
        {Mpeg2Sequence(720, 2, 3), {.result = -1}},
    };
    CMPEG2ESParser parser;
    for (const auto& [data, expected] : steps)
        EXPECT_EQ(Describe(parser, data), expected);

    EXPECT_EQ(parser.GetFrameType(Mpeg2Picture(3, 0xFFFF)), kSubtypeB);
    EXPECT_EQ(parser.GetFrameType(Mpeg2Picture(4, 0xFFFF)), kSubtypeUnknown);
    EXPECT_EQ(parser.GetFrameType(Concat({{0, 0, 1, 9}, intra})), kSubtypeUnknown);
    EXPECT_TRUE(parser.HasPicture(Bytes{0, 0, 1, 0xB8}));
    EXPECT_FALSE(parser.HasPicture(Bytes{0, 0, 1, 0xB2, 0, 0, 1, 2}));
}

// Size code 0 is followed by two sides of eight bits, 1 by two of sixteen, 5 means 320x240 and 7
// leaves the size at 0. The result is -1 in each row, so only the fields show that a header was
// read.
TEST(FLV1Parser, ReadsEveryFormOfTheSize)
{
    const auto header = [](uint32_t sizeCode) { return Writer().U(17, 1).U(5, 0).U(8, 9).U(3, sizeCode); };
    const std::pair<Writer, Described> cases[] = {
        {header(0).U(8, 200).U(8, 100).U(2, 0), {kSubtypeI, 200, 100, 25, 0, -1}},
        {header(1).U(16, 640).U(16, 480).U(2, 1), {kSubtypeP, 640, 480, 25, 0, -1}},
        {header(5).U(2, 2), {kSubtypeB, 320, 240, 25, 0, -1}},
        {header(7).U(2, 0).U(20, 0xFFFFF), {kSubtypeI, 0, 0, 25, 0, -1}},
    };
    CFLV1ESParser parser;
    EXPECT_EQ(parser.GetFrameType({}), kSubtypeUnknown);
    for (const auto& [bits, expected] : cases) {
        EXPECT_TRUE(parser.HasPicture(bits.Plain()));
        EXPECT_EQ(Describe(parser, bits.Plain()), expected);
        // Without data, GetFrameType repeats the type of the header read last.
        EXPECT_EQ(parser.GetFrameType({}), expected.type);
    }
    EXPECT_FALSE(parser.HasPicture(Bytes{0, 0}));

    EXPECT_EQ(Describe(parser, header(1).U(16, 640).Plain()), (Described{.rate = 25, .result = -1}));
    EXPECT_EQ(parser.GetFrameType({}), kSubtypeUnknown);
}

TEST(JPEGParser, TheFirstFrameHeaderOfTheImageDecides)
{
    const Bytes soi{0xFF, 0xD8};
    // The segment length of 11 covers its own two bytes and nine more, which look like the frame
    // header of a 1x1 picture. Only a parser that skips segments by their length gets past it.
    const Bytes thumbnail{0xFF, 0xE1, 0, 11, 0xFF, 0xC0, 0, 7, 8, 0, 1, 0, 1};
    const auto sof = [](uint8_t marker, uint8_t length, uint8_t precision) {
        return Bytes{0xFF, marker, 0, length, precision, 0x01, 0xE0, 0x02, 0x80};
    };
    // Junk before the image, a fill byte and 12 bits of precision are accepted. The length of 8
    // claims one byte more than the data has. The row with precision 0 shows that a good frame
    // header does not make up for a bad one before it.
    const std::pair<Bytes, Size> cases[] = {
        {Concat({soi, sof(0xC0, 7, 8)}), {640, 480}},
        {Concat({{1, 0xFF}, soi, thumbnail, {0xFF}, sof(0xC2, 7, 12)}), {640, 480}},
        {sof(0xC0, 7, 8), kNoSize},
        {Concat({soi, sof(0xC5, 7, 8)}), kNoSize},
        {Concat({soi, sof(0xC0, 7, 0), sof(0xC0, 7, 8)}), kNoSize},
        {Concat({soi, sof(0xC0, 8, 8)}), kNoSize},
        {Concat({soi, {0xFF, 0xC0, 0, 5, 8, 1, 1}}), kNoSize},
        {Concat({soi, {0xFF, 0xC0, 0, 7, 8, 0, 0, 1, 1}}), kNoSize},
    };
    for (const auto& [data, size] : cases)
        EXPECT_EQ(PicSize<CJPEGESParser>(data), size) << testing::PrintToString(data);
    ExpectNoOtherSizeWhenCut<CJPEGESParser>(Concat({soi, thumbnail, sof(0xC0, 7, 8)}), {640, 480});
}

} // namespace
} // namespace Tovra::Vexil
