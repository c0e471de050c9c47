#pragma once

#include "Pipeline/InnerStream.h"
#include "Pipeline/StreamParseBase.h"

namespace Tovra::Vexil {

/// The base of the formats whose payloads, joined, are a stream of another format. The frames of that stream go to the
/// sink as copies, since one call may feed many payloads.
class CWrapperStream : public CStreamParseBase, private IFrameCallBack {
public:
    void OnClear() override;

protected:
    using CStreamParseBase::CStreamParseBase;

    /// Begins an inner stream, after delivering the last frames of the one before.
    void OpenInner(std::unique_ptr<IStreamAnalzyer> analyzer);
    /// kStreamUnknown before the first OpenInner.
    int GetInnerType() { return m_inner ? m_inner.Analyzer().GetStreamType() : kStreamUnknown; }
    void FeedInner(ByteSpan payload) { CheckInnerResult(m_inner.Feed(payload, *this)); }
    /// The last word on an inner frame before the sink has it.
    virtual void AdjustInnerFrame(FrameInfo& /*frame*/) {}

private:
    void OnParseBegin() override { m_blockList.FreeAll(); }
    void OnParseEnd() override;
    int OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;
    void CheckInnerResult(int result);

    CInnerStream m_inner;
    CBlockList m_blockList;
    bool m_bInnerEnded = false; ///< No payload follows in this call, so inner frames need no copies.
};

} // namespace Tovra::Vexil
