/*
 * Shifts dates by milliseconds and measures the steps between PTS values. A shift sums the time of
 * day first, and only whole days reach the calendar. Both step methods go through TicksTo, which
 * also makes the given time stamp the base of the next step.
 */
#include "StreamAnalzyer/MPEG-2/PSDate.h"

#include "StreamAnalzyer/MPEG-2/PESParser.h"

#include <algorithm>
#include <chrono>

namespace Tovra::Vexil {
namespace {

namespace chrono = std::chrono;

constexpr int kPTSBits = 33;

void AddDays(TimeInfo& date, chrono::days days)
{
    const chrono::year_month_day start{chrono::year(date.year), chrono::month(date.month), chrono::day(date.day)};
    if (!start.ok()) {
        // With no valid month to carry into, the day number just counts, held within 0 and
        // INT32_MAX.
        date.day = static_cast<int32_t>(std::clamp<int64_t>(date.day + days.count(), 0, INT32_MAX));
        return;
    }
    const chrono::year_month_day end{chrono::sys_days(start) + days};
    date.year = static_cast<int>(end.year());
    date.month = static_cast<int32_t>(static_cast<unsigned>(end.month()));
    date.day = static_cast<int32_t>(static_cast<unsigned>(end.day()));
}

} // namespace

TimeInfo AddMilliseconds(TimeInfo date, int64_t milliseconds)
{
    if (milliseconds == 0)
        return date;
    const chrono::milliseconds sum = chrono::hours(date.hour) + chrono::minutes(date.minute) +
                                     chrono::seconds(date.second) +
                                     chrono::milliseconds(date.millisecond + milliseconds);
    // Rounds towards the past, so the time of day stays non-negative: 00:00:00.500 less 1000 ms
    // sums to -500 ms, which is day -1 and 23:59:59.500.
    const auto days = chrono::floor<chrono::days>(sum);
    const chrono::hh_mm_ss time(sum - days);
    date.hour = static_cast<int32_t>(time.hours().count());
    date.minute = static_cast<int32_t>(time.minutes().count());
    date.second = static_cast<int32_t>(time.seconds().count());
    date.millisecond = static_cast<int32_t>(time.subseconds().count());
    if (days.count() != 0)
        AddDays(date, days);
    return date;
}

int64_t CPTSSteps::TicksTo(uint64_t pts)
{
    const uint64_t difference = pts - m_last.value_or(pts);
    m_last = pts;
    // Sign-extends the low 33 bits: from 2^33 - 90 to 0 is +90 ticks, the reverse -90.
    return static_cast<int64_t>(difference << (64 - kPTSBits)) >> (64 - kPTSBits);
}

int64_t CPTSSteps::StepTo(uint64_t pts)
{
    return TicksTo(pts) / kPTSTicksPerMs;
}

int64_t CPTSSteps::TimestampStepTo(uint64_t pts)
{
    // Must be read before TicksTo replaces `m_last`. Time stamps 0, 3003, 6006, 9009 give 33, 33,
    // 34, where StepTo gives 33 each time.
    const auto lastFraction = static_cast<int64_t>(m_last.value_or(pts) % kPTSTicksPerMs);
    const auto fraction = static_cast<int64_t>(pts % kPTSTicksPerMs);
    return (TicksTo(pts) + lastFraction - fraction) / kPTSTicksPerMs;
}

} // namespace Tovra::Vexil
