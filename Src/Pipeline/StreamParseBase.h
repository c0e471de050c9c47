#pragma once

#include "Pipeline/FrameLoss.h"
#include "Pipeline/FrameOutcome.h"
#include "Pipeline/ScanLoop.h"
#include "Pipeline/StreamAnalzyer.h"

#include <array>
#include <initializer_list>

namespace Tovra::Vexil {

/// The scan loop of the formats whose frames begin with a four-byte head word: find a head, let the format build and
/// check the frame, deliver it, go on behind it. A window is four bytes as LoadBE32 reads them.
class CStreamParseBase : public IStreamAnalzyer {
public:
    int ParseData(CLogicData& view, IFrameCallBack& sink) override;
    /// Scans the kept bytes once more with IsFlushing() set. A frame that still cannot be built is passed over, so that
    /// a damaged length near the end does not hide the frames behind it.
    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override;
    void OnClear() override;

protected:
    static constexpr int kHeadWordSize = 4;

    /// `leadBytes` are the first bytes of all words that IsFrameHead or IsNextFrameHead accept; no other is offered.
    explicit CStreamParseBase(std::initializer_list<uint8_t> leadBytes);
    /// For words that may begin with any byte.
    CStreamParseBase() { m_isLeadByte.fill(true); }

    virtual bool IsFrameHead(uint32_t window) const = 0;
    /// Fills the zeroed records for the head at `pos`. "Needs more input" is asked again on every call until then, so
    /// it must be quick and change nothing. A frame that runs to the next head has its length settled by
    /// SearchNextFrameHead.
    virtual FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) = 0;
    /// Called once for a built frame of kStatusOk; may give it another status, or find it damaged.
    virtual FrameOutcome CheckFrameEnd(CLogicData& /*view*/, int /*pos*/, FrameInfo& /*frame*/,
                                       ExtKXAVIFrameInfo& /*ext*/)
    {
        return FrameOutcome::Frame();
    }
    virtual bool IsNextFrameHead(uint32_t window) const { return IsFrameHead(window); }
    virtual void DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) { m_pCallBack->OnFrame(frame, ext); }
    /// The frames of the previous call are dead. Not called for a flush.
    virtual void OnParseBegin() {}
    /// Ends a frame that runs to the next head at the head word `window`, found at `nextHead`.
    virtual void SetFrameLength(int frameStart, uint32_t window, int nextHead, FrameInfo& frame);
    virtual void OnParseEnd() {}
    /// Settles `framedatalen` of a frame that runs to the next head; false when that needs more input.
    virtual bool SearchNextFrameHead(CLogicData& view, int frameStart, FrameInfo& frame);
    /// Where the `framebodylen` bytes of body of a measured frame that ran to the next head begin.
    virtual uint32_t GetDamagedBodyOffset(const FrameInfo& /*frame*/) const { return 0; }

    bool IsFlushing() const { return m_bFlushing; }
    /// Makes `error`, unless it is kOk, the result of the running call. The scan goes on.
    void ReportError(int error) { m_deferredError.Note(error); }
    /// The first word that IsNextFrameHead accepts at least `skip` bytes into the frame at `frameStart`. While that
    /// frame waits, each call goes on where the one before stopped.
    std::optional<int> FindNextHead(CLogicData& view, int frameStart, int skip);

    IFrameCallBack* m_pCallBack = nullptr; ///< The sink of the running call.

private:
    struct Records {
        FrameInfo frame;
        ExtKXAVIFrameInfo ext;
    };

    int Scan(CLogicData& view, IFrameCallBack& sink);
    ScanStep TakeHead(CLogicData& view, int head);
    // Not an optional, which the compiler returns through two stores that the load behind them cannot take from.
    static constexpr int kNeedsMoreInput = -1;

    int TakeFrame(CLogicData& view, int pos);
    FrameOutcome Build(CLogicData& view, int pos, Records& records);
    bool SettleLength(CLogicData& view, int pos, Records& records);
    int Deliver(CLogicData& view, int pos, Records& records);
    int PassOver(int pos);
    int DropEndlessFrame(int head);
    size_t FindLeadByte(ByteSpan piece, size_t from) const;
    template <class Test>
    std::optional<int> FindHeadWord(CLogicData& view, int from, Test test) const;

    std::array<bool, 256> m_isLeadByte{};
    std::optional<uint8_t> m_onlyLeadByte;
    bool m_bFlushing = false;
    CDeferredError m_deferredError;
    std::optional<Records> m_awaitingEnd; ///< Built, but its length is not settled yet.
    int m_nSearched = 0;                  ///< Bytes of the waiting frame in which no head begins.
};

} // namespace Tovra::Vexil
