/*
 * Strips the packet heads and trailers and joins the video payloads into whole pictures.
 * BuildFrame cuts a packet, DeliverFrame diverts it to the gatherer instead of the sink, and
 * DeliverPicture sends the joined picture on. A picture goes out once a later payload shows that
 * it has ended, or at a flush.
 */
#include "StreamAnalzyer/Company/XGZTStream.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

int CXGZTStream::FlushBuffer(CLogicData& view, IFrameCallBack& sink)
{
    const int scanned = CDvrStreamBase::FlushBuffer(view, sink);
    // Comes after the base's scan, which may still gather packets; no later payload will end this
    // last picture. An error of the scan takes precedence over one of the delivery.
    const int delivered = m_gatherer.HasPicture() ? DeliverPicture() : kOk;
    return scanned != kOk ? scanned : delivered;
}

void CXGZTStream::OnClear()
{
    CDvrStreamBase::OnClear();
    m_gatherer.Reset();
    m_bMarked = false;
}

bool CXGZTStream::IsFrameHead(uint32_t window) const
{
    return window == kHeadWord;
}

FrameOutcome CXGZTStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    const uint8_t* head = view.GetData(pos, kHeadSize);
    if (!head)
        return FrameOutcome::NeedsInput();
    if (LoadBE32(head + kHeadWordSize) != kHeadWord)
        return FrameOutcome::Skip(kHeadWordSize);
    // The trailer is cut as part of the body: a length of 100 gives 104 bytes behind the head. The
    // sum is 64-bit, so a length near the 32-bit limit does not wrap.
    return CutFrame(view, pos, kHeadSize, LoadLE32(head + kLengthPos) + kTrailerSize, frame, EndCheck::None);
}

/// A search would find the second half of the packet's own magic.
bool CXGZTStream::SearchNextFrameHead(CLogicData& /*view*/, int /*frameStart*/, FrameInfo& frame)
{
    frame.framedatalen = kMagicSize;
    return true;
}

// Packets without a body go to the base, and those with one reach the gatherer only if their kind
// is video; the rest are dropped.
void CXGZTStream::DeliverFrame(FrameInfo& packet, const ExtKXAVIFrameInfo* ext)
{
    if (packet.Body().empty())
        CDvrStreamBase::DeliverFrame(packet, ext);
    else if (LoadLE32(packet.framedata + kKindPos) == kKindVideo)
        GatherPacket(packet.Body());
}

/// `body` is the payload and the trailer.
void CXGZTStream::GatherPacket(ByteSpan body)
{
    const ByteSpan payload = body.first(body.size() - kTrailerSize);
    m_bMarked |= LoadLE32(&body[payload.size()]) != kPlainTrailer;
    if (m_gatherer.IsEndedBy(payload))
        ReportError(DeliverPicture());
    ReportError(m_gatherer.Append(payload));
}

int CXGZTStream::DeliverPicture()
{
    FrameInfo frame{};
    frame.markflag = m_bMarked;
    frame.valid = m_bMarked ? kStatusIncomplete : kStatusOk;
    m_bMarked = false;
    return m_gatherer.Deliver(*m_pCallBack, frame);
}

} // namespace Tovra::Vexil
