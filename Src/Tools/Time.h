#pragma once

#include "Records/FrameInfo.h"

namespace Tovra::Vexil {

// Dates are in the machine's local time. Each thread remembers its last conversion in either direction, so calling
// these for every frame costs one conversion a second.

/// From seconds since 1970; all zero when the calendar does not reach that far.
TimeInfo TimeToDate(uint64_t seconds);

/// From the time in an MP4 header, which should count from 1904 but from some recorders counts from 1970.
TimeInfo Mp4TimeToDate(uint64_t seconds);

/// To seconds since 1970, ignoring `millisecond`; -1 when the date cannot be converted.
int64_t DateToTime(const TimeInfo& date);

/// From the bit fields of a KXAV-family head, taken as they are.
constexpr TimeInfo PackedTimeToDate(uint32_t packed)
{
    const auto field = [packed](int shift, int width) {
        return static_cast<int32_t>(packed >> shift & ((1U << width) - 1));
    };
    return {.year = 2000 + field(26, 6),
            .month = field(22, 4),
            .day = field(17, 5),
            .hour = field(12, 5),
            .minute = field(6, 6),
            .second = field(0, 6),
            .millisecond = 0};
}

} // namespace Tovra::Vexil
