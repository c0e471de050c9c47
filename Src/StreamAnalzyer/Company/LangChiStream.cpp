#include "StreamAnalzyer/Company/LangChiStream.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

bool CLangChiStream::IsFrameHead(uint32_t window) const
{
    return window == kHeadWord;
}

bool CLangChiStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    const uint8_t* head = view.GetData(pos, IsFlushing() ? kHeadSize : kExtendedHeadSize);
    if (!head)
        return false;
    frame.timestamp = LoadLE32(head + kTimestampPos);
    if (LoadLE32(head + kKindPos) != kKindAudio)
        return BuildVideoFrame(view, pos, LoadLE32(head + kVideoLengthPos), frame);

    if (!CutFrame(view, pos, kHeadSize, LoadLE32(head + kAudioLengthPos), frame))
        return false;
    frame.frametype = kFrameAudio;
    frame.frameseq = NextAudioFrameSeq();
    return true;
}

bool CLangChiStream::BuildVideoFrame(CLogicData& view, int pos, uint32_t bodySize, FrameInfo& frame)
{
    const bool extended = std::ranges::equal(view.GetSpan(pos + kHeadSize, kExtensionTag.size()), kExtensionTag);
    const int headSize = extended ? kExtendedHeadSize : kHeadSize;
    const uint8_t* head = view.GetData(pos, headSize);
    if (!head || !CutFrame(view, pos, headSize, bodySize, frame))
        return false;

    if (!HasCodec() && view.GetBE32(pos + kCodecPos) == FourCC("H264"))
        SetCodec(kEncodeH264Dvr);
    ReadPicture(frame);
    if (extended) {
        frame.width = static_cast<int16_t>(LoadLE16(head + kWidthPos));
        frame.height = static_cast<int16_t>(LoadLE16(head + kHeightPos));
    }
    FillFrameInfo(frame);
    return true;
}

} // namespace Tovra::Vexil
