/*
 * Supplies the audio frames and the end-of-frame check that the formats built on this class share.
 * A derived BuildFrame calls BuildAudioFrame at an audio head and TakeBytes for its own frames;
 * CheckFrameEnd then judges the word behind the frame.
 */
#include "StreamAnalzyer/Native/KXOldSubStream.h"

#include "AVTool/KxAudio.h"

namespace Tovra::Vexil {

FrameOutcome CKXOldSubStream::CheckFrameEnd(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    // A word that cannot be read is no objection, so a frame that ends the data passes.
    const auto next = view.GetBE32(int64_t{pos} + frame.framedatalen);
    return next && !IsNextFrameHead(*next) ? FrameOutcome::Damaged(frame) : FrameOutcome::Frame();
}

FrameOutcome CKXOldSubStream::TakeBytes(CLogicData& view, int pos, uint32_t headerSize, uint32_t payloadSize,
                                        FrameInfo& frame) const
{
    const int64_t length = int64_t{headerSize} + payloadSize;
    // Without the extra word, CheckFrameEnd would pass a frame whose successor has merely not
    // arrived yet.
    if (!view.HasRange(pos, length + (IsFlushing() ? 0 : kHeadWordSize)))
        return FrameOutcome::NeedsInput();
    frame.SetData(view.GetSpan(pos, length));
    frame.SetBody(frame.Data().subspan(headerSize));
    return FrameOutcome::Frame();
}

FrameOutcome CKXOldSubStream::BuildAudioFrame(CLogicData& view, int pos, uint32_t headerSize, int streamType,
                                              FrameInfo& frame)
{
    const ByteSpan header = view.GetSpan(pos, headerSize);
    if (header.empty() ||
        TakeBytes(view, pos, headerSize, KxAudioFrameLength(header, headerSize) - headerSize, frame).NeedsMoreInput())
        return FrameOutcome::NeedsInput();
    DescribeKxAudioFrame(frame.Data(), headerSize, frame);
    frame.streamtype = streamType;
    // Numbered only once the bytes are there, so a retry uses up no number.
    frame.frameseq = m_frameHelper.NextAudioFrameSeq();
    return FrameOutcome::Frame();
}

} // namespace Tovra::Vexil
