/*
 * Cuts audio and video frames behind a common head, in which the kind decides which of two length
 * fields applies. Video may have a longer head, recognised by a tag, whose picture size replaces
 * the one that ReadPicture found.
 */
#include "StreamAnalzyer/Company/LangChiStream.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

bool CLangChiStream::IsFrameHead(uint32_t window) const
{
    return window == kHeadWord;
}

FrameOutcome CLangChiStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    // Normally waits for the longer head, so that the tag can be checked before the frame is cut.
    // When flushing, no more input is due and the short head is enough.
    const uint8_t* head = view.GetData(pos, IsFlushing() ? kHeadSize : kExtendedHeadSize);
    if (!head)
        return FrameOutcome::NeedsInput();
    frame.timestamp = LoadLE32(head + kTimestampPos);
    if (LoadLE32(head + kKindPos) != kKindAudio)
        return BuildVideoFrame(view, pos, LoadLE32(head + kVideoLengthPos), frame);

    const FrameOutcome cut = CutFrame(view, pos, kHeadSize, LoadLE32(head + kAudioLengthPos), frame);
    if (cut.NeedsMoreInput())
        return cut;
    frame.frametype = kFrameAudio;
    frame.frameseq = NextAudioFrameSeq();
    return cut;
}

FrameOutcome CLangChiStream::BuildVideoFrame(CLogicData& view, int pos, uint32_t bodySize, FrameInfo& frame)
{
    const bool extended = std::ranges::equal(view.GetSpan(pos + kHeadSize, kExtensionTag.size()), kExtensionTag);
    const int headSize = extended ? kExtendedHeadSize : kHeadSize;
    const uint8_t* head = view.GetData(pos, headSize);
    if (!head)
        return FrameOutcome::NeedsInput();
    const FrameOutcome cut = CutFrame(view, pos, headSize, bodySize, frame);
    if (cut.NeedsMoreInput())
        return cut;

    if (!HasCodec() && view.GetBE32(pos + kCodecPos) == FourCC("H264"))
        SetCodec(kEncodeH264Dvr);
    ReadPicture(frame);
    if (extended) {
        // The cast keeps the sign: 0xFEE0 in the height field becomes -288.
        frame.width = static_cast<int16_t>(LoadLE16(head + kWidthPos));
        frame.height = static_cast<int16_t>(LoadLE16(head + kHeightPos));
    }
    FillFrameInfo(frame);
    return cut;
}

} // namespace Tovra::Vexil
