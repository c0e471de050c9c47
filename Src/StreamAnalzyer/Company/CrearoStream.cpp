#include "StreamAnalzyer/Company/CrearoStream.h"

#include "StreamAnalzyer/RawStream/RawH264Stream.h"
#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

bool CCrearoStream::IsFrameHead(uint32_t window) const
{
    return window == kHeadWord;
}

bool CCrearoStream::IsNextFrameHead(uint32_t window) const
{
    return window == kHeadWord || window == kTailWord;
}

FrameOutcome CCrearoStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    if (!view.HasRange(pos, kHeaderSize))
        return FrameOutcome::NeedsInput();

    const int64_t size = *view.GetBE32(pos + kLengthPos);
    const bool possible = size >= kHeaderSize + kTailSize && size <= kMaxFrameSize;
    if (possible && !view.HasRange(pos, IsFlushing() ? size : size + kHeaderSize)) {
        // At the end of the input, a tail or a head behind it tells a damaged length from a frame that is cut off.
        if (!IsFlushing() || !FindNextHead(view, pos, kHeadWordSize))
            return FrameOutcome::NeedsInput();
    }

    if (!possible || view.GetBE32(pos + size - kTailSize) != kTailWord)
        return FrameOutcome::Damaged(frame);
    frame.SetData(view.GetSpan(pos, size));
    return FrameOutcome::Frame();
}

void CCrearoStream::SetFrameLength(int frameStart, uint32_t window, int nextHead, FrameInfo& frame)
{
    frame.framedatalen = nextHead - frameStart + (window == kTailWord ? kTailSize : 0);
}

void CCrearoStream::DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* /*ext*/)
{
    ByteSpan bytes = frame.Data();
    if (LoadBE32(bytes.last<kTailSize>().data()) == kTailWord)
        bytes = bytes.first(bytes.size() - kTailSize);
    if (bytes.size() <= kHeaderSize)
        return;

    if (GetInnerType() == kStreamUnknown)
        OpenInner(std::make_unique<CRawH264Stream>());
    FeedInner(bytes.subspan(kHeaderSize));
}

} // namespace Tovra::Vexil
