#include "StreamAnalzyer/Company/SanliStream.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

bool CSanliStream::IsFrameHead(uint32_t window) const
{
    return window == kHeadWord;
}

bool CSanliStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    const uint8_t* head = view.GetData(pos, kHeadSize);
    if (!head || !CutFrame(view, pos, kHeadSize, LoadLE32(head + kLengthPos), frame))
        return false;
    if (head[kKindPos] == kKindVideo) {
        ReadPicture(frame);
        FillFromKeyFrame(frame);
    } else {
        MarkUnknownPacket(frame);
        frame.framebodylen = LoadLE32(head + kLengthPos);
    }
    return true;
}

uint32_t CSanliStream::GetDamagedBodySize(const FrameInfo& frame) const
{
    return frame.frametype == kFrameVideo ? 0 : frame.framebodylen;
}

} // namespace Tovra::Vexil
