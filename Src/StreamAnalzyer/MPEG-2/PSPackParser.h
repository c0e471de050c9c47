#pragma once

#include "Pipeline/FrameHelper.h"
#include "Pipeline/FrameLoss.h"
#include "StreamAnalzyer/MPEG-2/PSDate.h"
#include "StreamAnalzyer/MPEG-2/PSFrameAssembler.h"
#include "StreamAnalzyer/MPEG-2/PSPackScanner.h"
#include "StreamAnalzyer/MPEG-2/PSStreamMap.h"
#include "Tools/FrameRateEstimator.h"

#include <utility>

namespace Tovra::Vexil {

/// Turns the packs of a program stream into numbered and dated frames, for the stream and the file analyzer alike.
class CPSPackParser final : private CPSFrameAssembler::ISink {
public:
    class ISink {
    public:
        /// `frame` lacks only `framedata`. `ranges` are the packets that its body came from, as the frame assembler
        /// gives them with `lead`.
        virtual void OnPSFrame(FrameInfo& frame, PosRanges ranges, size_t lead) = 0;
        /// A video frame was complete but is withheld.
        virtual void OnPSFrameDropped() {}

    protected:
        ~ISink() = default;
    };

    CPSPackParser(MapDialect dialect, ISink& sink) : m_sink(sink), m_map(dialect) {}

    CPSStreamMap& Map() { return m_map; }
    const CPSStreamMap& Map() const { return m_map; }
    void DropFramesBeforeI(bool drop) { m_bDropFramesBeforeI = drop; }
    /// Lets the range of the next audio or video packet reach back to `offset`, unless that is far off.
    void StartNextRangeAt(int64_t offset) { m_nextRangeStart = offset; }

    /// The body of an audio frame lies in the view, and so may that of a video frame.
    void ParsePack(CLogicData& view, const PSPack& pack);
    /// Lets go of the bytes of the view, which are about to change.
    void LeaveView() { m_deferredError.Note(m_assembler.KeepBorrowed()); }
    /// Where the packets of the video frame being collected begin, in the offsets of the packs.
    std::optional<int64_t> PendingVideoStart() const { return m_assembler.FirstPacketStart(); }
    /// Delivers the last video frame.
    void Flush();
    /// Ends the life of the video bodies delivered so far.
    void ReleaseFrames() { m_frameCopies.FreeAll(); }
    /// Forgets the frame being collected.
    void Clear();
    /// kErrOutOfMemory when that has cost a frame since the last call.
    [[nodiscard]] int TakeResult() { return m_deferredError.Take(); }

private:
    /// The time that one kind of frame has covered since the last I frame.
    struct Clock {
        CPTSSteps steps;
        int64_t elapsedMs = 0;
    };

    size_t ParseUnit(ByteSpan unit, int64_t offset);
    size_t AddVideoPES(ByteSpan pes, int64_t offset);
    size_t BuildAndCallBackAudioFrame(ByteSpan pes, int64_t offset);
    VX_POSRANGE TakeRange(int64_t offset, size_t length);
    void OnVideoFrame(FrameInfo& frame, CByteBuffer& body, PosRanges ranges, size_t lead) override;
    void CompleteVideoFrame(FrameInfo& frame, bool beganInThisPacket);
    void DateVideoFrame(FrameInfo& frame, uint64_t pts);
    void AdvanceFrameDate(FrameInfo& frame, Clock& clock, int64_t stepMs);
    bool IsWaitingForI() const { return m_bDropFramesBeforeI && !m_IFrameDate; }

    ISink& m_sink;
    CPSStreamMap m_map;
    CPSFrameAssembler m_assembler{*this};
    CBlockList m_frameCopies;
    CFrameHelper m_helper;
    CFrameRateEstimator m_rateEstimator;
    bool m_bDropFramesBeforeI = false;
    CDeferredError m_deferredError;
    std::optional<int64_t> m_nextRangeStart;
    int m_nNextPrivSubtype = kSubtypeP;

    uint64_t m_nPrevPts = 0;
    uint64_t m_nCurPts = 0;
    std::optional<int64_t> m_videoPacket; ///< Where the video packet being added begins.
    std::optional<TimeInfo> m_prevDate;   ///< The map's date when the frame being collected began.
    std::optional<TimeInfo> m_IFrameDate;
    Clock m_videoClock;
    Clock m_audioClock;
    bool m_bAudioInterrupted = false; ///< The last audio time stamp is from before a Clear.
};

} // namespace Tovra::Vexil
