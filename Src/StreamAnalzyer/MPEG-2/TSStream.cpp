/*
 * Walks the input packet by packet, hands each packet to the demuxer and passes the frames that
 * come back on to the caller's sink. Positions are relative to the view, so they shift whenever
 * SetIndexInLogicData consumes. Errors met on the way are noted and returned only after that.
 */
#include "StreamAnalzyer/MPEG-2/TSStream.h"

#include "Tools/Log.h"

namespace Tovra::Vexil {
namespace {

/// The most input that is kept only to become some frame's `framedata`.
constexpr int kMaxRawBytes = 5 * 1024 * 1024;

} // namespace

int CTSStream::ParseData(CLogicData& view, IFrameCallBack& sink)
{
    m_frameCopies.FreeAll();
    WalkPackets(view, sink, false);
    return SetIndexInLogicData(view);
}

int CTSStream::FlushBuffer(CLogicData& view, IFrameCallBack& sink)
{
    WalkPackets(view, sink, true);
    m_demuxer.FlushChannels();
    return SetIndexInLogicData(view);
}

void CTSStream::OnClear()
{
    m_demuxer.ClearChannels();
    m_nFirstPos.reset();
    m_nNextPos = 0;
}

void CTSStream::WalkPackets(CLogicData& view, IFrameCallBack& sink, bool atEnd)
{
    m_pLogicData = &view;
    m_pCallBack = &sink;
    m_deferredError = {};
    while (const std::optional<TSPacket> packet = m_sync.NextPacket(view, m_nNextPos, atEnd)) {
        m_deferredError.Note(m_demuxer.DispatchPacket(*packet, nullptr));
        // Set after the dispatch, because a frame delivered during it resets the mark; this packet
        // then becomes the first of the next frame.
        m_nFirstPos = m_nFirstPos.value_or(m_nNextPos);
        m_nNextPos += kTSPacketSize;
    }
}

int CTSStream::SetIndexInLogicData(CLogicData& view)
{
    // Without the mark, all input walked so far is consumed, and the next `framedata` begins with
    // a later packet.
    if (m_nFirstPos && view.GetSize() - *m_nFirstPos > kMaxRawBytes) {
        VX_LOG(kLogError, "LogicData Length is more than 5M.\n");
        m_nFirstPos.reset();
    }
    const int finished = m_nFirstPos.value_or(m_nNextPos);
    if (const int result = view.Consume(finished); result != kOk) {
        OnClear();
        return result;
    }
    // With the first position at 376 and the next at 940, 376 bytes go and the walk stands at 564.
    m_nNextPos -= finished;
    if (m_nFirstPos)
        m_nFirstPos = 0;
    return m_deferredError.Take();
}

void CTSStream::OnFrame(FrameInfo& frame, CTsChnStream& channel)
{
    frame.framedata = frame.framebody = m_frameCopies.Adopt(channel.GetFrameBuffer());
    if (!frame.framebody) {
        m_deferredError.Note(kErrOutOfMemory);
        return;
    }
    // The packet that ended this frame begins the next.
    if (m_nFirstPos) {
        frame.SetData(m_pLogicData->GetSpan(*m_nFirstPos, m_nNextPos - *m_nFirstPos));
        m_nFirstPos.reset();
    }
    m_pCallBack->OnFrame(frame, nullptr);
}

} // namespace Tovra::Vexil
