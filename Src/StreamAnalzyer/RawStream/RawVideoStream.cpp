/*
 * Cuts the view at start codes and gathers runs of units into frames. Scan passes each start code
 * to BeginUnit, which first shows the codec the end of the unit before and then the beginning of
 * the new one. From either call the codec may use EndFrame, which delivers the bytes from
 * m_frameStart up to m_unitStart. Positions count from the front of the view, so KeepUnfinished
 * lowers them by what it consumes.
 */
#include "StreamAnalzyer/RawStream/RawVideoStream.h"

#include "ESParse/NalSyntax.h"
#include "Pipeline/FrameLoss.h"

namespace Tovra::Vexil {

namespace {

constexpr int kCodeOffset = kStartCodeSize;

size_t SearchStartCode(ByteSpan piece)
{
    return FindStartCode(piece);
}

} // namespace

int CRawVideoStream::ParseData(CLogicData& view, IFrameCallBack& sink)
{
    m_view = &view;
    m_sink = &sink;
    Scan();
    DropIfTooLong(WithZeroByte(m_scanPos));
    return KeepUnfinished();
}

int CRawVideoStream::FlushBuffer(CLogicData& view, IFrameCallBack& sink)
{
    m_view = &view;
    m_sink = &sink;
    const int scanned = Scan();
    if (m_frameOpen)
        EndUnit(scanned);
    if (!m_picture.present)
        return KeepUnfinished();

    // EndFrame cuts at m_unitStart, so moving it to the scanned end takes the last unit into the
    // frame.
    m_unitStart = scanned;
    EndFrame();
    OnClear();
    return view.Consume(scanned);
}

void CRawVideoStream::OnClear()
{
    m_scanPos = 0;
    m_frameOpen = false;
    m_picture = {};
}

/// Shows the codec all new units. Gives the start of one that has not arrived far enough, or else the view's end.
int CRawVideoStream::Scan()
{
    while (const auto found = m_view->Find(m_scanPos, kStartCodeSize, SearchStartCode)) {
        const int codePos = *found + kCodeOffset;
        const int start = WithZeroByte(*found);
        const int lookahead = Lookahead(m_view->GetByte(codePos));
        if (!m_view->HasRange(codePos, 1 + lookahead)) {
            m_scanPos = *found;
            return start;
        }
        BeginUnit(start, codePos, UnitAt(codePos, lookahead));
        // The header byte of an empty unit may be the first zero of the next start code.
        m_scanPos = codePos;
    }
    // The last bytes may begin a start code, so they are searched again with the next input. The
    // maximum keeps the scan from going back before the last code byte.
    m_scanPos = std::max(m_scanPos, m_view->GetSize() - (kCodeOffset - 1));
    return m_view->GetSize();
}

void CRawVideoStream::BeginUnit(int start, int codePos, const ESUnit& unit)
{
    // This has to come before m_unitStart changes: an EndFrame from OnUnitEnd then cuts before the
    // unit that has just ended, one from OnUnitBegin before the new unit.
    if (m_frameOpen)
        EndUnit(start);
    if (!m_frameOpen || DropIfTooLong(start)) {
        m_frameOpen = CanOpenFrame(unit);
        m_frameStart = start;
    }
    m_unitStart = start;
    m_unitCodePos = codePos;
    if (m_frameOpen)
        OnUnitBegin(unit);
}

void CRawVideoStream::EndUnit(int end)
{
    // An empty unit gives a negative length: with its code at 10 and the next start code also at
    // 10, 10 - 10 - 1 is -1 and becomes 0.
    OnUnitEnd(UnitAt(m_unitCodePos, std::clamp(end - m_unitCodePos - 1, 0, static_cast<int>(kParameterSetSize))));
}

ESUnit CRawVideoStream::UnitAt(int codePos, int length)
{
    return {static_cast<size_t>(codePos - kCodeOffset), m_view->GetByte(codePos), m_view->GetSpan(codePos + 1, length)};
}

int CRawVideoStream::WithZeroByte(int startCodePos) const
{
    const bool hasZeroByte = m_format.zeroByte && startCodePos > 0 && m_view->GetByte(startCodePos - 1) == 0;
    return hasZeroByte ? startCodePos - 1 : startCodePos;
}

void CRawVideoStream::EndFrame(uint32_t status)
{
    FrameInfo frame{};
    frame.frametype = kFrameVideo;
    frame.streamtype = m_format.streamType;
    frame.encodetype = m_format.encodeType;
    frame.deinterlace = kDeinterlaceUnknown;
    frame.frameseq = m_frameHelper.NextVideoFrameSeq();
    frame.valid = status;
    frame.SetData(m_view->GetSpan(m_frameStart, m_unitStart - m_frameStart));
    frame.SetBody(frame.Data());
    DescribeFrame(frame);

    m_view->SetFrameMarks(m_frameStart, m_frameStart);
    m_sink->OnFrame(frame, nullptr);
    // The frame stays open, so the next one begins here without CanOpenFrame being asked.
    m_frameStart = m_unitStart;
    m_picture = {};
}

bool CRawVideoStream::DropIfTooLong(int end)
{
    if (!m_frameOpen || end - m_frameStart <= kMaxFrameSize)
        return false;
    VX_LOG_ENDLESS_FRAME();
    m_frameOpen = false;
    m_picture = {};
    return true;
}

/// Keeps the open frame, or else the few bytes that may be the beginning of a start code.
int CRawVideoStream::KeepUnfinished()
{
    const int first = m_frameOpen ? m_frameStart : WithZeroByte(m_scanPos);
    // With an open frame at 500 and the scan at 900, 500 bytes are consumed and the scan stands at
    // 400.
    m_scanPos -= first;
    if (m_frameOpen) {
        m_frameStart -= first;
        m_unitStart -= first;
        m_unitCodePos -= first;
    }
    const int result = m_view->Consume(first);
    if (result != kOk)
        OnClear();
    return result;
}

} // namespace Tovra::Vexil
