/*
 * Checks the small helpers for checksums, log names, time conversion and rounding against fixed
 * values. Most cases sit at an edge: lengths that leave a partial word, dates no calendar has, and
 * numbers too large for the result.
 */
#include "Tools/Utility.h"
#include "Tools/Checksum.h"
#include "Tools/Log.h"
#include "Tools/Time.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace Tovra::Vexil {
namespace {

TEST(Checksum, MatchesKnownValues)
{
    std::vector<uint8_t> bytes(1001);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(Crc32(bytes), 0x9AA19313); // As zlib computes it.
    EXPECT_EQ(Crc32({}), 0U);

    // Two words and three bytes over, which count as 0x00302010. The sum wraps from 0xFFFFFFFF to
    // 2 at the second word, and the byte sum 0x45F keeps its low byte.
    const uint8_t words[] = {0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 0x10, 0x20, 0x30};
    EXPECT_EQ(Sum32(words), 0x00302012U);
    EXPECT_EQ(Xor32(words), 0xFFCFDFECU);
    EXPECT_EQ(Sum8(words), 0x5F);
}

TEST(Log, NamesTheFunctionByItsQualifiedName)
{
    // GCC and Clang spell the unnamed namespace differently. The second spelling opens with a
    // parenthesis that must not be taken for the start of the parameters.
    const struct {
        const char* signature;
        const char* name;
    } cases[] = {
        {"int Tovra::Vexil::CH265ESParser::ParseSPS(Tovra::Vexil::ByteSpan)", "Tovra::Vexil::CH265ESParser::ParseSPS"},
        {"Tovra::Vexil::CFunctionName::CFunctionName(std::string_view)", "Tovra::Vexil::CFunctionName::CFunctionName"},
        {"bool Tovra::Vexil::{anonymous}::ParseGroup(int)", "Tovra::Vexil::ParseGroup"},
        {"bool Tovra::Vexil::(anonymous namespace)::ParseGroup(int)", "Tovra::Vexil::ParseGroup"},
        {"void Tovra::Vexil::{anonymous}::Reader::Read(Tovra::Vexil::{anonymous}::Field)",
         "Tovra::Vexil::Reader::Read"},
    };
    for (const auto& test : cases)
        EXPECT_STREQ(CFunctionName(test.signature).Get(), test.name) << test.signature;
}

TEST(Time, ConvertsBothWaysInTheLocalZone)
{
    // In a child process, because the zone belongs to the whole process.
    const auto convert = [] {
        // POSIX counts westward, so this is eight hours east of UTC, and one second past midnight
        // UTC reads as 08:00:01.
        setenv("TZ", "CST-8", 1);
        tzset();
        const TimeInfo date{2019, 2, 1, 8, 0, 1, 0};
        // 2082844800 is the number of seconds from 1904, where MP4 time begins, to 1970.
        // Mp4TimeToDate accepts a count from either start.
        const bool right = TimeToDate(1548979201) == date && TimeToDate(1548979202).second == 2 &&
                           Mp4TimeToDate(1548979201) == date && Mp4TimeToDate(1548979201 + 2082844800U) == date &&
                           DateToTime(date) == 1548979201 && DateToTime({2019, 2, 1, 8, 0, 2, 999}) == 1548979202;
        std::_Exit(right ? 0 : 1);
    };
    EXPECT_EXIT(convert(), testing::ExitedWithCode(0), "");
}

TEST(Time, SurvivesValuesOutsideTheCalendar)
{
    EXPECT_EQ(TimeToDate(UINT64_MAX), TimeInfo{});
    EXPECT_EQ(TimeToDate(INT64_MAX), TimeInfo{});
    EXPECT_EQ(DateToTime({INT_MIN, INT_MIN}), -1);
    // From the top the fields have 6, 4, 5, 5, 6 and 6 bits: 19, 2, 5, 5, 43 and 11, with 2000
    // added to the year. The next case shows that they are not checked against the calendar.
    EXPECT_EQ(PackedTimeToDate(0x4C8A5ACB), (TimeInfo{2019, 2, 5, 5, 43, 11, 0}));
    EXPECT_EQ(PackedTimeToDate(UINT32_MAX), (TimeInfo{2063, 15, 31, 31, 63, 63, 0}));
}

TEST(Utility, RoundsAnyDouble)
{
    // The results match adding 0.5 and dropping the fraction: -2.7 becomes -2.2 and then -2.
    // Values beyond int are clamped.
    const std::pair<double, int> cases[] = {
        {2.5, 3}, {2.4, 2}, {-0.5, 0}, {-2.7, -2}, {1e300, INT_MAX}, {-INFINITY, INT_MIN}, {NAN, 0}};
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(RoundHalfUp(value), rounded) << value;
}

} // namespace
} // namespace Tovra::Vexil
