/*
 * Finds packets by their head word, cuts those of the media class by the length in their head, and
 * labels them as video or audio by the kind byte. Packets of another class are reported as
 * unsupported.
 */
#include "StreamAnalzyer/Company/Pu8000Stream.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

bool CPu8000Stream::IsFrameHead(uint32_t window) const
{
    return window == kHeadWord;
}

FrameOutcome CPu8000Stream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    // The class word ends at byte 8, so a flush can still judge a short packet at the end of the
    // data. Otherwise the full 24 bytes are awaited.
    if (!view.HasRange(pos, IsFlushing() ? kShortPacketSize : kHeadSize))
        return FrameOutcome::NeedsInput();
    if (view.GetLE32(pos + kClassPos) != kClassMedia)
        return FrameOutcome::Unsupported(frame);

    const uint8_t* head = view.GetData(pos, kHeadSize);
    if (!head)
        return FrameOutcome::NeedsInput();
    const FrameOutcome cut = CutFrame(view, pos, kHeadSize, LoadLE32(head + kLengthPos), frame, EndCheck::None);
    if (cut.NeedsMoreInput())
        return cut;
    if (std::ranges::count(kVideoKinds, head[kKindPos]) != 0) {
        ReadPicture(frame);
        FillFromKeyFrame(frame);
    } else if (head[kKindPos] == kKindAudio) {
        frame.frametype = kFrameAudio;
    }
    return cut;
}

/// The head word is too common to measure anything by.
bool CPu8000Stream::SearchNextFrameHead(CLogicData& /*view*/, int /*frameStart*/, FrameInfo& frame)
{
    frame.framedatalen = kShortPacketSize;
    return true;
}

} // namespace Tovra::Vexil
