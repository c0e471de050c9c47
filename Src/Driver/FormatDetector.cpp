#include "Driver/FormatDetector.h"

#include "Tools/ByteSearch.h"

namespace Tovra::Vexil {
namespace {

constexpr size_t kMaxWaiting = 64;

/// Less than this says too little about a raw stream.
constexpr int64_t kMinStatisticsBytes = 4096;

/// Video inside a container looks raw until the container's head has come often enough. After each sign of one the
/// statistics therefore wait for more start codes, or more bytes, than a picture has.
constexpr int kStartCodesBetweenHeads = 256;
constexpr int64_t kBytesBetweenHeads = 2 * 1024 * 1024;

/// The statistics are asked at least this often: enough raw video holds any magic word by chance.
constexpr int64_t kMaxStretch = 1024 * 1024;

} // namespace

int CFormatDetector::Detect(CLogicData& view)
{
    const ByteSpan bytes = view.From(0);
    const int64_t base = view.GetBaseOffset();
    const int64_t end = base + std::ssize(bytes);

    int type = RetryWaiting(bytes, base);
    for (int64_t stop = m_scanOffset; type == kStreamUnknown;) {
        stop = std::min(stop + kMaxStretch, end);
        type = Scan(bytes, base, stop);
        if (type == kStreamUnknown)
            type = ClassifyRaw(stop);
        if (stop == end)
            break;
    }
    if (type == kStreamUnknown)
        view.Consume(static_cast<int>((m_waiting.empty() ? m_scanOffset : m_waiting.front().offset) - base));
    return type;
}

int CFormatDetector::DetectAtEnd(CLogicData& view)
{
    // Only the first head of a stream knows an answer for bytes that never come, and it outranks all behind it.
    if (!m_waiting.empty() && m_waiting.front().typeAtEnd != kStreamUnknown)
        return m_waiting.front().typeAtEnd;
    m_bAtEnd = true;
    m_waiting.clear();
    view.CommitTail();
    const int type = Detect(view);
    m_bAtEnd = false;
    return type;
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
        waiting->awaitsNextHead |= m_probes.AwaitsNextHead(candidate);
        waiting->typeAtEnd = candidate.TypeAtEnd();
        waiting = candidate.Needed() != 0 ? waiting + 1 : m_waiting.erase(waiting);
    }
    return kStreamUnknown;
}

int CFormatDetector::Scan(ByteSpan bytes, int64_t base, int64_t stop)
{
    const int64_t limit = std::min(stop - base, std::ssize(bytes) - kWordSize + 1);
    int64_t pos = m_scanOffset - base;
    for (bool blocked = IsScanBlocked(); !blocked && pos < limit; ++pos) {
        pos = static_cast<int64_t>(CFormatProbes::FindCandidate(bytes, pos, limit));
        if (pos == limit)
            break;
        CCandidate candidate(bytes.subspan(pos), base + pos);
        if (candidate.Window() == 0) {
            // No probe and no tally takes four zero bytes: the next window that matters ends in another byte.
            const size_t lastByte = static_cast<size_t>(limit) + kWordSize - 1;
            pos = static_cast<int64_t>(FindNonZero(bytes.first(lastByte), pos + kWordSize)) - kWordSize;
            continue;
        }
        if (const int type = Probe(candidate, true))
            return type;
        Tally(candidate.Window());
        if (candidate.Needed() != 0 && !m_bAtEnd) {
            Wait(candidate);
            blocked = IsScanBlocked();
        }
    }
    m_scanOffset = base + pos;
    return kStreamUnknown;
}

int CFormatDetector::Probe(CCandidate& candidate, bool firstVisit)
{
    const int64_t hints = m_probes.Hints();
    int type = firstVisit ? m_probes.Count(candidate.Window()) : kStreamUnknown;
    if (type == kStreamUnknown)
        type = m_probes.Confirm(candidate);
    // A sign that comes when the stream already passes for raw video is part of that video.
    if (m_probes.Hints() != hints && ClassifyRaw(candidate.Offset()) == kStreamUnknown) {
        m_startCodesToWait = kStartCodesBetweenHeads;
        m_lastHintOffset = std::max(m_lastHintOffset, candidate.Offset());
    }
    return type;
}

void CFormatDetector::Wait(const CCandidate& candidate)
{
    // The first head of a stream and the head of a wrapper outrank whatever their payload seems to be.
    const bool blocksScan = candidate.Offset() == 0 || CFormatProbes::IsWrapperHead(candidate.Window());
    if (m_waiting.size() == kMaxWaiting)
        m_waiting.erase(std::ranges::max_element(m_waiting, {}, &Waiting::neededEnd));
    m_waiting.push_back({candidate.Offset(), candidate.Offset() + candidate.Needed(), blocksScan,
                         m_probes.AwaitsNextHead(candidate), candidate.TypeAtEnd()});
}

void CFormatDetector::Tally(uint32_t window)
{
    if (!kTalliedWords.Has(window))
        return;
    if (window >> 8 == 1) {
        m_statistics.AddStartCode(static_cast<uint8_t>(window));
        m_startCodesToWait = std::max(m_startCodesToWait - 1, 0);
    } else {
        m_statistics.AddStrayZeros();
    }
}

int CFormatDetector::ClassifyRaw(int64_t end)
{
    if (!m_bAtEnd && MayBeContainer(end))
        return kStreamUnknown;
    const bool enoughBytes = end >= kMinStatisticsBytes;
    if ((enoughBytes || m_bAtEnd) && m_probes.EndsInAdtsRun(end))
        return kStreamAAC;
    return enoughBytes ? m_statistics.Classify() : kStreamUnknown;
}

bool CFormatDetector::MayBeContainer(int64_t end) const
{
    return IsScanBlocked() || std::ranges::any_of(m_waiting, &Waiting::awaitsNextHead) ||
           (m_startCodesToWait != 0 && end - m_lastHintOffset < kBytesBetweenHeads);
}

bool CFormatDetector::IsScanBlocked() const
{
    return !m_waiting.empty() && m_waiting.back().blocksScan;
}

} // namespace Tovra::Vexil
