#include "StreamAnalzyer/Company/WrapperStream.h"

namespace Tovra::Vexil {

void CWrapperStream::OnClear()
{
    CStreamParseBase::OnClear();
    m_inner.Clear();
}

void CWrapperStream::OpenInner(std::unique_ptr<IStreamAnalzyer> analyzer)
{
    CheckInnerResult(m_inner.Flush(*this));
    CheckInnerResult(m_inner.Open(std::move(analyzer)));
}

void CWrapperStream::OnParseEnd()
{
    if (!IsFlushing())
        return;
    m_bInnerEnded = true;
    CheckInnerResult(m_inner.Flush(*this));
    m_bInnerEnded = false;
}

int CWrapperStream::OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* /*ext*/)
{
    if (const int result = m_bInnerEnded ? kOk : KeepFrameBytes(frame, m_blockList); result != kOk) {
        ReportError(result);
        return result;
    }
    AdjustInnerFrame(frame);
    return m_pCallBack->OnFrame(frame, nullptr);
}

/// What the inner analyzer thinks of one payload is no verdict on the caller's chunk, unless it lost bytes.
void CWrapperStream::CheckInnerResult(int result)
{
    if (result == kErrOutOfMemory)
        ReportError(result);
}

} // namespace Tovra::Vexil
