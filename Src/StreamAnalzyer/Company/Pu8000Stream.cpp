#include "StreamAnalzyer/Company/Pu8000Stream.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

bool CPu8000Stream::IsFrameHead(uint32_t window) const
{
    return window == kHeadWord;
}

bool CPu8000Stream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    if (!view.HasRange(pos, IsFlushing() ? kShortPacketSize : kHeadSize))
        return false;
    if (view.GetLE32(pos + kClassPos) != kClassMedia) {
        frame.valid = kStatusBadLength;
        return true;
    }

    const uint8_t* head = view.GetData(pos, kHeadSize);
    if (!head || !CutFrame(view, pos, kHeadSize, LoadLE32(head + kLengthPos), frame, EndCheck::None))
        return false;
    if (std::ranges::count(kVideoKinds, head[kKindPos]) != 0) {
        ReadPicture(frame);
        FillFromKeyFrame(frame);
    } else if (head[kKindPos] == kKindAudio) {
        frame.frametype = kFrameAudio;
    }
    return true;
}

/// The head word is too common to measure anything by.
bool CPu8000Stream::SearchNextFrameHead(CLogicData& /*view*/, int /*frameStart*/, FrameInfo& frame)
{
    frame.framedatalen = kShortPacketSize;
    return true;
}

} // namespace Tovra::Vexil
