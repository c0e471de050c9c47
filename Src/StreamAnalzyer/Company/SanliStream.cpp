/*
 * Cuts packets by the length in their 32-byte head and reads picture details from video. Other
 * packets are marked as unknown, with their stated length kept as the body length.
 */
#include "StreamAnalzyer/Company/SanliStream.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

bool CSanliStream::IsFrameHead(uint32_t window) const
{
    return window == kHeadWord;
}

FrameOutcome CSanliStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    const uint8_t* head = view.GetData(pos, kHeadSize);
    if (!head)
        return FrameOutcome::NeedsInput();
    const FrameOutcome cut = CutFrame(view, pos, kHeadSize, LoadLE32(head + kLengthPos), frame);
    if (cut.NeedsMoreInput())
        return cut;
    if (head[kKindPos] != kKindVideo) {
        // GetDamagedBodySize returns this value later for packets that are not video.
        frame.framebodylen = LoadLE32(head + kLengthPos);
        return MarkUnknownPacket(frame);
    }
    ReadPicture(frame);
    FillFromKeyFrame(frame);
    return cut;
}

uint32_t CSanliStream::GetDamagedBodySize(const FrameInfo& frame) const
{
    return frame.frametype == kFrameVideo ? 0 : frame.framebodylen;
}

} // namespace Tovra::Vexil
