#include "Tools/Time.h"

#include "Os/LocalTime.h"

#include <climits>
#include <utility>

namespace Tovra::Vexil {
namespace {

constexpr int kTmBaseYear = 1900;
constexpr uint32_t kSecondsFrom1904To1970 = 2082844800;

TimeInfo ConvertToDate(uint64_t seconds)
{
    const auto local = std::in_range<int64_t>(seconds) ? Os::LocalTime(static_cast<int64_t>(seconds)) : std::nullopt;
    if (!local || local->tm_year > INT_MAX - kTmBaseYear)
        return {};
    return {local->tm_year + kTmBaseYear,
            local->tm_mon + 1,
            local->tm_mday,
            local->tm_hour,
            local->tm_min,
            local->tm_sec,
            0};
}

int64_t ConvertToTime(const TimeInfo& date)
{
    if (date.year < INT_MIN + kTmBaseYear || date.month == INT_MIN)
        return -1;
    std::tm local{};
    local.tm_year = date.year - kTmBaseYear;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    local.tm_hour = date.hour;
    local.tm_min = date.minute;
    local.tm_sec = date.second;
    return std::mktime(&local);
}

} // namespace

TimeInfo TimeToDate(uint64_t seconds)
{
    thread_local std::optional<std::pair<uint64_t, TimeInfo>> last;
    if (!last || last->first != seconds)
        last.emplace(seconds, ConvertToDate(seconds));
    return last->second;
}

TimeInfo Mp4TimeToDate(uint64_t seconds)
{
    return TimeToDate(seconds >= kSecondsFrom1904To1970 ? seconds - kSecondsFrom1904To1970 : seconds);
}

int64_t DateToTime(const TimeInfo& date)
{
    TimeInfo wholeSecond = date;
    wholeSecond.millisecond = 0;
    thread_local std::optional<std::pair<TimeInfo, int64_t>> last;
    if (!last || last->first != wholeSecond)
        last.emplace(wholeSecond, ConvertToTime(wholeSecond));
    return last->second;
}

} // namespace Tovra::Vexil
