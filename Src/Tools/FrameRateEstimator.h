#pragma once

#include "Records/FrameInfo.h"

#include <array>

namespace Tovra::Vexil {

/// Measures the frame rate of one video stream from its time stamps, for containers that carry none.
class CFrameRateEstimator {
public:
    /// Feeds the next frame (`timestamp`, `frameseq`, `framesubtype`) and gives the estimate in frames per second:
    /// 0 until a second has been measured, then renewed once a second.
    float Update(const FrameInfo& frame);

private:
    void Restart(int32_t timestamp);
    void AddPending(int32_t timestamp);
    void EvaluatePending();
    void CountFrame(int32_t timestamp);
    void Estimate();

    static constexpr int32_t kNone = -1;

    int32_t m_lastSequence = kNone;
    int32_t m_lastTimestamp = kNone;

    /// Distinct time stamps in ascending order, which puts B frames back into display order.
    std::array<int32_t, 64> m_pending{};
    size_t m_pendingCount = 0;

    int32_t m_baseTimestamp = kNone;
    int64_t m_lastInterval = 0;
    int64_t m_intervalSum = 0;
    int64_t m_frameCount = 0;

    float m_currentRate = 0;
    int32_t m_lastIntegerRate = 0;
    float m_fraction = 0;
};

/// An estimate as a frame's `rate`: its integer part, or the default while there is none.
constexpr int WholeFrameRate(float estimate)
{
    return estimate < 1 ? kDefaultFrameRate : static_cast<int>(estimate);
}

} // namespace Tovra::Vexil
