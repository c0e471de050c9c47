/*
 * Runs one analyzer over the payload bytes of another stream, and copies frames whose bytes must
 * outlive the next Feed.
 */
#include "Pipeline/InnerStream.h"

namespace Tovra::Vexil {

int CInnerStream::Open(std::unique_ptr<IStreamAnalzyer> analyzer)
{
    m_view.Reset();
    // A null analyzer and a failed Init both leave none behind, so a later Feed drops its bytes
    // and returns kOk.
    m_analyzer = analyzer && analyzer->Init() == kOk ? std::move(analyzer) : nullptr;
    return m_analyzer ? kOk : kErrOutOfMemory;
}

int CInnerStream::Feed(ByteSpan bytes, IFrameCallBack& sink)
{
    return m_analyzer ? FeedAnalyzer(*m_analyzer, m_view, bytes, sink) : kOk;
}

int CInnerStream::Flush(IFrameCallBack& sink)
{
    return m_analyzer ? FlushAnalyzer(*m_analyzer, m_view, sink) : kOk;
}

void CInnerStream::Clear()
{
    m_view.Reset();
    if (m_analyzer)
        m_analyzer->OnClear();
}

int KeepFrameBytes(FrameInfo& frame, CBlockList& copies)
{
    const ByteSpan data = frame.Data();
    const ByteSpan body = frame.Body();
    // Taken while both pointers still refer to the old bytes: a body 32 bytes into the frame lands
    // 32 bytes into the copy.
    const auto bodyOffset = BodyOffset(frame);

    frame.framedata = copies.AddCopy(data);
    frame.framebody = bodyOffset && frame.framedata ? frame.framedata + *bodyOffset : copies.AddCopy(body);
    const bool kept = frame.Data().size() == data.size() && frame.Body().size() == body.size();
    return kept ? kOk : kErrOutOfMemory;
}

} // namespace Tovra::Vexil
