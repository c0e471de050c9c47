#include "Driver/FormatDetector.h"

namespace Tovra::Vexil {
namespace {

constexpr int kWindowSize = 4;
constexpr size_t kMaxWaiting = 64;

/// Less than this says too little about a raw stream.
constexpr int64_t kMinStatisticsBytes = 4096;

/// Video inside a container looks raw until the container's head has come often enough. After each sign of one the
/// statistics therefore wait for more start codes than a picture has.
constexpr int kStartCodesBetweenHeads = 256;

} // namespace

int CFormatDetector::Detect(CLogicData& view)
{
    const ByteSpan bytes = view.From(0);
    const int64_t base = view.GetBaseOffset();

    int type = RetryWaiting(bytes, base);
    if (type == kStreamUnknown)
        type = Scan(bytes, base);
    if (type == kStreamUnknown)
        type = ClassifyRaw(base + std::ssize(bytes));
    if (type == kStreamUnknown)
        view.Consume(static_cast<int>((m_waiting.empty() ? m_scanOffset : m_waiting.front().offset) - base));
    return type;
}

int CFormatDetector::DetectAtEnd(CLogicData& view)
{
    m_bAtEnd = true;
    m_waiting.clear();
    view.CommitTail();
    return Detect(view);
}

int CFormatDetector::RetryWaiting(ByteSpan bytes, int64_t base)
{
    for (auto waiting = m_waiting.begin(); waiting != m_waiting.end();) {
        if (waiting->neededEnd > base + std::ssize(bytes)) {
            ++waiting;
            continue;
        }
        CCandidate candidate(bytes.subspan(waiting->offset - base), waiting->offset);
        if (const int type = Probe(candidate, false))
            return type;
        waiting->neededEnd = waiting->offset + candidate.Needed();
        waiting = candidate.Needed() != 0 ? waiting + 1 : m_waiting.erase(waiting);
    }
    return kStreamUnknown;
}

int CFormatDetector::Scan(ByteSpan bytes, int64_t base)
{
    size_t pos = m_scanOffset - base;
    for (bool blocked = IsScanBlocked(); !blocked && pos + kWindowSize <= bytes.size(); ++pos) {
        if (!CFormatProbes::IsLeadByte(bytes[pos]))
            continue;
        CCandidate candidate(bytes.subspan(pos), base + static_cast<int64_t>(pos));
        if (candidate.Window() == 0)
            continue;
        if (const int type = Probe(candidate, true))
            return type;
        Tally(candidate.Window());
        if (candidate.Needed() != 0 && !m_bAtEnd) {
            Wait(candidate);
            blocked = IsScanBlocked();
        }
    }
    m_scanOffset = base + static_cast<int64_t>(pos);
    return kStreamUnknown;
}

int CFormatDetector::Probe(CCandidate& candidate, bool firstVisit)
{
    const int64_t hints = m_probes.Hints();
    int type = firstVisit ? m_probes.Count(candidate.Window()) : kStreamUnknown;
    if (type == kStreamUnknown)
        type = m_probes.Confirm(candidate);
    if (m_probes.Hints() != hints || m_probes.AwaitsNextHead(candidate))
        m_startCodesToWait = kStartCodesBetweenHeads;
    return type;
}

void CFormatDetector::Wait(const CCandidate& candidate)
{
    // The first head of a stream and the head of a wrapper outrank whatever their payload seems to be.
    const bool blocksScan = candidate.Offset() == 0 || CFormatProbes::IsWrapperHead(candidate.Window());
    if (m_waiting.size() == kMaxWaiting)
        m_waiting.erase(std::ranges::max_element(m_waiting, {}, &Waiting::neededEnd));
    m_waiting.push_back({candidate.Offset(), candidate.Offset() + candidate.Needed(), blocksScan});
}

void CFormatDetector::Tally(uint32_t window)
{
    if (window >> 8 == 1) {
        m_statistics.AddStartCode(static_cast<uint8_t>(window));
        m_startCodesToWait = std::max(m_startCodesToWait - 1, 0);
    } else if (window >> 8 == 0 && window > 1) {
        m_statistics.AddStrayZeros();
    }
}

int CFormatDetector::ClassifyRaw(int64_t end)
{
    if (IsScanBlocked() || (m_startCodesToWait != 0 && !m_bAtEnd))
        return kStreamUnknown;
    const bool enoughBytes = end >= kMinStatisticsBytes;
    if ((enoughBytes || m_bAtEnd) && m_probes.EndsInAdtsRun(end))
        return kStreamAAC;
    return enoughBytes ? m_statistics.Classify() : kStreamUnknown;
}

bool CFormatDetector::IsScanBlocked() const
{
    return !m_waiting.empty() && m_waiting.back().blocksScan;
}

} // namespace Tovra::Vexil
