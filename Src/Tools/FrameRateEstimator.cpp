#include "Tools/FrameRateEstimator.h"

#include <algorithm>

namespace Tovra::Vexil {
namespace {

constexpr size_t kMinPendingFrames = 3;
constexpr int64_t kMeasuringTimeMs = 1000;
/// An interval more than this many times the last one is a jump in the time stamps.
constexpr int64_t kJumpFactor = 10;

} // namespace

float CFrameRateEstimator::Update(const FrameInfo& frame)
{
    const auto timestamp = static_cast<int32_t>(frame.timestamp);
    const bool isB = frame.framesubtype == kSubtypeB;

    if (m_lastSequence != kNone) {
        if (int64_t{frame.frameseq} - m_lastSequence != 1 || (timestamp < m_lastTimestamp && !isB))
            Restart(timestamp);
        // A reference frame closes the group before it.
        if (!isB && m_pendingCount >= kMinPendingFrames)
            EvaluatePending();
    }
    AddPending(timestamp);
    m_lastSequence = frame.frameseq;
    m_lastTimestamp = timestamp;
    return m_currentRate;
}

void CFrameRateEstimator::Restart(int32_t timestamp)
{
    m_baseTimestamp = timestamp;
    m_frameCount = 0;
    m_intervalSum = 0;
    m_pendingCount = 0;
}

void CFrameRateEstimator::AddPending(int32_t timestamp)
{
    if (m_pendingCount == m_pending.size())
        EvaluatePending();

    const auto end = m_pending.begin() + m_pendingCount;
    const auto place = std::lower_bound(m_pending.begin(), end, timestamp);
    if (place != end && *place == timestamp)
        return;
    std::copy_backward(place, end, end + 1);
    *place = timestamp;
    ++m_pendingCount;
}

void CFrameRateEstimator::EvaluatePending()
{
    for (size_t i = 0; i < m_pendingCount; ++i)
        CountFrame(m_pending[i]);
    m_pendingCount = 0;
}

void CFrameRateEstimator::CountFrame(int32_t timestamp)
{
    if (m_baseTimestamp == kNone)
        m_baseTimestamp = timestamp;
    const int64_t interval = int64_t{timestamp} - m_baseTimestamp;
    // After a restart at a reference frame, its B frames lie before the time that is being measured. A longer step
    // back means that the base was a stray time stamp.
    if (interval < -kMeasuringTimeMs)
        m_baseTimestamp = timestamp;
    if (interval < 0)
        return;

    const bool isJump = m_lastInterval != 0 && interval > kJumpFactor * m_lastInterval;
    ++m_frameCount;
    m_baseTimestamp = timestamp;
    m_lastInterval = interval;
    if (!isJump)
        m_intervalSum += interval;
    if (m_intervalSum >= kMeasuringTimeMs)
        Estimate();
}

void CFrameRateEstimator::Estimate()
{
    const float rate = static_cast<float>(m_frameCount) * 1000.0F / static_cast<float>(m_intervalSum);
    m_frameCount = 0;
    m_intervalSum = 0;
    if (rate < 1) {
        m_currentRate = rate + 1;
        return;
    }

    // Users take the integer part, so the fraction that they lost last time is carried into this estimate.
    m_currentRate = m_lastIntegerRate != 0 ? rate * m_fraction / static_cast<float>(m_lastIntegerRate) + rate : rate;
    m_lastIntegerRate = static_cast<int32_t>(m_currentRate);
    m_fraction = m_currentRate - static_cast<float>(m_lastIntegerRate);
}

} // namespace Tovra::Vexil
