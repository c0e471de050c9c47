#pragma once

#include "Driver/FormatProbes.h"
#include "Driver/StartCodeStatistics.h"
#include "Pipeline/LogicData.h"

#include <vector>

namespace Tovra::Vexil {

/// Decides the type of a stream from its content: containers by their magic words, raw video, failing that, by the
/// statistics of its start codes. Every position is examined once; a probe that needs bytes which have not arrived is
/// taken up again when they have, so the answer does not depend on how the stream is cut into chunks.
class CFormatDetector {
public:
    /// The stream type, or kStreamUnknown while it is undecided. Consumes what it has no more use for.
    int Detect(CLogicData& view);
    /// The last word, when no more bytes will come.
    int DetectAtEnd(CLogicData& view);

private:
    /// A position whose probe waits for more bytes. All offsets count from the start of the stream.
    struct Waiting {
        int64_t offset;
        int64_t neededEnd;
        bool blocksScan;
        bool awaitsNextHead;
        int typeAtEnd;
    };

    int RetryWaiting(ByteSpan bytes, int64_t base);
    int Scan(ByteSpan bytes, int64_t base, int64_t stop);
    int Probe(CCandidate& candidate, bool firstVisit);
    void Wait(const CCandidate& candidate);
    void Tally(uint32_t window);
    int ClassifyRaw(int64_t end);
    bool MayBeContainer(int64_t end) const;
    bool IsScanBlocked() const;

    CFormatProbes m_probes;
    CStartCodeStatistics m_statistics;
    std::vector<Waiting> m_waiting; ///< In stream order.
    int64_t m_scanOffset = 0;
    int m_startCodesToWait = 0; ///< Before the statistics may speak again.
    int64_t m_lastHintOffset = 0;
    bool m_bAtEnd = false;
};

} // namespace Tovra::Vexil
