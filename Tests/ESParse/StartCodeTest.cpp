/*
 * Checks the search for start codes, the split into units, the removal of emulation bytes and the
 * choice of a codec, then runs the parsers over damaged headers. The random inputs come from fixed
 * seeds, so a failing round comes back on the next run.
 */
#include "ESParse/StartCode.h"

#include "ESParse/CodecProbe.h"
#include "ESParse/SyntaxWriter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace Tovra::Vexil {
namespace {

using Syntax::Bytes;

// With only the values 0, 1 and 2, and 1 the rarest, the data is full of beginnings that do not
// become a start code. std::search gives the end when nothing matches, so FindStartCode has to
// return the data's size then, and also for a start beyond the end.
TEST(StartCode, IsFoundAtEveryAlignmentAmongNearMisses)
{
    const Bytes code{0, 0, 1};
    std::mt19937 random(1);
    for (int round = 0; round < 3000; ++round) {
        Bytes data(random() % 200);
        for (uint8_t& byte : data)
            byte = random() % 16 == 0 ? 1 : random() % 3 == 0 ? 0 : 2;
        const size_t from = random() % (data.size() + 1);
        const size_t expected = std::search(data.begin() + from, data.end(), code.begin(), code.end()) - data.begin();
        ASSERT_EQ(FindStartCode(data, from), expected) << "round " << round;
    }
    EXPECT_EQ(FindStartCode(code, SIZE_MAX), code.size());
}

TEST(StartCode, IsFoundAtEveryPlaceInLongCodedData)
{
    for (size_t pos = 0; pos + 3 <= 400; ++pos) {
        Bytes data(400, 0x55);
        // The two zeros are a decoy without a 1. They are written first, so that the real code
        // wins where both overlap, as at positions 0 to 2.
        data[pos / 2] = data[pos / 2 + 1] = 0;
        std::ranges::copy(Bytes{0, 0, 1}, &data[pos]);
        ASSERT_EQ(FindStartCode(data), pos);
    }
}

TEST(StartCode, UnitsEndAtTheNextCodeAndABareCodeIsNone)
{
    // The second code is found at 8, not 7, so the extra zero of its four-byte form stays in the
    // first unit's payload. The code at 12 has no byte behind it and yields no unit.
    const Bytes data{9, 0, 0, 1, 0x67, 7, 8, 0, 0, 0, 1, 0x68, 0, 0, 1};
    std::vector<Bytes> units;
    for (const ESUnit unit : ESUnits(data)) {
        units.push_back({static_cast<uint8_t>(unit.pos), unit.code});
        std::ranges::copy(unit.Payload(), std::back_inserter(units.back()));
    }
    EXPECT_EQ(units, (std::vector<Bytes>{{1, 0x67, 7, 8, 0}, {8, 0x68}}));
}

// A removed 3 restarts the count of zeros: in 0 0 3 0 3 the last 3 follows one zero and stays. The
// output holds six bytes, and longer input is cut there.
TEST(StartCode, EmulationBytesGoInOnePass)
{
    const std::pair<Bytes, Bytes> cases[] = {
        {{0, 0, 3, 0, 0, 3, 1}, {0, 0, 0, 0, 1}},
        {{0, 0, 3, 0, 3}, {0, 0, 0, 3}},
        {{0, 0, 3, 3}, {0, 0, 3}},
        {{0, 3, 0, 0, 3}, {0, 3, 0, 0}},
        {{1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6}},
        {{7, 8, 0, 0, 3, 9}, {7, 8, 0, 0, 9}},
        {{7, 0, 8, 0, 0, 3}, {7, 0, 8, 0, 0}},
        {{7, 8, 9, 0, 0, 3, 3, 1}, {7, 8, 9, 0, 0, 3}},
        {{7, 8, 9, 4, 5, 0, 0, 3}, {7, 8, 9, 4, 5, 0}},
    };
    for (const auto& [escaped, expected] : cases) {
        uint8_t out[6];
        const ByteSpan clean = RemoveEmulationBytes(escaped, out);
        EXPECT_EQ(Bytes(clean.begin(), clean.end()), expected);
    }
}

TEST(CodecProbe, TheFirstTypicalCodeDecides)
{
    // The code 0x65 does not decide alone: with 0x41 behind it the answer is H264, with 0xC0 it is
    // Unknown.
    const std::pair<Bytes, ProbedCodec> cases[] = {
        {{0, 0, 1, 0x67}, ProbedCodec::H264},
        {{0, 0, 1, 0x65, 0, 0, 1, 0x41}, ProbedCodec::H264},
        {{0, 0, 0, 1, 0x40, 1}, ProbedCodec::H265},
        {{0, 0, 1, 0xB3}, ProbedCodec::MPEG2},
        {{0, 0, 1, 0xB6}, ProbedCodec::MPEG4},
        {{0, 0, 1, 0xB5, 0, 0, 1, 0xB6}, ProbedCodec::MPEG2},
        {{0, 0, 1, 0x65, 0, 0, 1, 0xC0}, ProbedCodec::Unknown},
        {{0, 0, 1}, ProbedCodec::Unknown},
    };
    for (const auto& [data, codec] : cases)
        EXPECT_EQ(ProbeVideoCodec(data), codec) << testing::PrintToString(data);
}

/// Headers that end anywhere, or are all zeros or all ones, must neither hang a parser nor make it overflow.
TEST(CodecProbe, EveryParserSurvivesHostileHeaders)
{
    const uint8_t codes[] = {0x67, 0x65, 0x40, 0x42, 0x44, 0x26, 0xDC, 0xDD, 0xC8, 0x20, 0xB3, 0xB5, 0xB6, 0x00};
    std::mt19937 random(2);
    for (const int encodeType : {1, 2, 3, 4, 8, 9, 11, 12, 46}) {
        const std::unique_ptr<CESParser> parser = CreateESParser(encodeType);
        ASSERT_EQ(parser->GetEncodeType(), IsH264(encodeType) ? kEncodeH264 : encodeType);
        for (int round = 0; round < 1500; ++round) {
            Bytes data{0, 0, 1, codes[random() % std::size(codes)]};
            for (size_t left = random() % 60; left > 0; --left)
                data.push_back(random() % 3 == 0 ? 0 : random() % 2 == 0 ? 0xFF : random());
            // Asks for a buffer that ends with the data, so that a memory checker can notice a
            // read past the last byte.
            data.shrink_to_fit();
            FrameInfo frame{};
            parser->Parse(data, frame);
            parser->GetFrameType(data);
            parser->HasPicture(data);
            parser->IsFrameStart(data);
            ASSERT_TRUE(frame.width >= 0 && frame.height >= 0 && frame.rate >= 0) << testing::PrintToString(data);
        }
    }
    // The factory answers null for a type it has no parser for, so callers have to check.
    EXPECT_EQ(CreateESParser(kEncodeH263), nullptr);
}

} // namespace
} // namespace Tovra::Vexil
