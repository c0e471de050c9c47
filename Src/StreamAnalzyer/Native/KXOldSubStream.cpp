#include "StreamAnalzyer/Native/KXOldSubStream.h"

#include "AVTool/KxAudio.h"

namespace Tovra::Vexil {

void CKXOldSubStream::CheckFrameEnd(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    if (const auto next = view.GetBE32(int64_t{pos} + frame.framedatalen); next && !IsNextFrameHead(*next))
        frame.valid = kStatusBadLength;
}

bool CKXOldSubStream::TakeBytes(CLogicData& view, int pos, uint32_t headerSize, uint32_t payloadSize,
                                FrameInfo& frame) const
{
    const int64_t length = int64_t{headerSize} + payloadSize;
    if (!view.HasRange(pos, length + (IsFlushing() ? 0 : kHeadWordSize)))
        return false;
    frame.SetData(view.GetSpan(pos, length));
    frame.SetBody(frame.Data().subspan(headerSize));
    return true;
}

bool CKXOldSubStream::BuildAudioFrame(CLogicData& view, int pos, uint32_t headerSize, int streamType, FrameInfo& frame)
{
    const ByteSpan header = view.GetSpan(pos, headerSize);
    if (header.empty() || !TakeBytes(view, pos, headerSize, KxAudioFrameLength(header, headerSize) - headerSize, frame))
        return false;
    DescribeKxAudioFrame(frame.Data(), headerSize, frame);
    frame.streamtype = streamType;
    frame.frameseq = m_frameHelper.NextAudioFrameSeq();
    return true;
}

} // namespace Tovra::Vexil
