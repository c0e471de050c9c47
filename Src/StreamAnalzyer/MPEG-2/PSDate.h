#pragma once

// A program stream states the date only in its maps; the frames between them are dated by their time stamps.

#include "Records/FrameInfo.h"

#include <optional>

namespace Tovra::Vexil {

/// `date` moved either way. The days of a date that is not in the calendar, such as none at all, only count on.
TimeInfo AddMilliseconds(TimeInfo date, int64_t milliseconds);

/// Measures the steps between the time stamps of one stream, the short way round the wrap of the PTS.
class CPTSSteps {
public:
    /// The next step starts here.
    void SetBase(uint64_t pts) { m_last = pts; }
    /// Whole milliseconds since the last time stamp; 0 for the first.
    int64_t StepTo(uint64_t pts);
    /// The same, but as the difference of the frames' `timestamp` values, so that no rounding adds up.
    int64_t TimestampStepTo(uint64_t pts);

private:
    int64_t TicksTo(uint64_t pts);

    std::optional<uint64_t> m_last;
};

} // namespace Tovra::Vexil
