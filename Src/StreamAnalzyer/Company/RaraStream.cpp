/*
 * Cuts frames by the length in their header and unwraps them. A frame flagged as a media header
 * decides the inner type; payloads then go to an analyzer of that type, or straight to the
 * callback while the type is unknown. The inner type and the started flag carry over from frame to
 * frame.
 */
#include "StreamAnalzyer/Company/RaraStream.h"

#include "AVTool/HikMediaHeader.h"
#include "StreamAnalzyer/Company/HikPrivateStream.h"
#include "StreamAnalzyer/MPEG-2/HikPsStream.h"
#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {
namespace {

int ProbeInnerType(ByteSpan payload)
{
    const auto media = ReadHikMediaHeader(payload);
    if (media && media->container == HikContainer::Private)
        return kStreamHikPrivate;
    return media && media->container == HikContainer::ProgramStream ? kStreamHikPS : kStreamUnknown;
}

std::unique_ptr<IStreamAnalzyer> CreateInner(int streamType)
{
    if (streamType == kStreamHikPS)
        return std::make_unique<CHikPsStream>();
    return std::make_unique<CHikPrivateStream>();
}

} // namespace

bool CRaraStream::IsFrameHead(uint32_t window) const
{
    return window == kHeadWord;
}

FrameOutcome CRaraStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    const auto length = view.GetLE32(pos + kLengthPos);
    if (!length)
        return FrameOutcome::NeedsInput();
    // The header size is taken from the limit, not added to the length, because a 32-bit sum could
    // wrap: 0xFFFFFFFF + 25 would give 24 and pass.
    if (*length > kMaxFrameSize - kHeaderSize)
        return FrameOutcome::Damaged(frame);
    frame.SetData(view.GetSpan(pos, kHeaderSize + *length));
    return frame.framedata ? FrameOutcome::Frame() : FrameOutcome::NeedsInput();
}

void CRaraStream::DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* /*ext*/)
{
    if (frame.framedatalen < kHeaderSize)
        return;
    const uint8_t flag = frame.framedata[kFlagPos];
    const ByteSpan payload = frame.Data().subspan(kHeaderSize);
    if (flag == kFlagMediaHeader)
        m_nInnerType = ProbeInnerType(payload);
    // Frames with flag 0 are discarded until one with another flag has come; after that they are
    // passed on too.
    m_bStarted |= flag != 0;
    if (!m_bStarted || payload.empty())
        return;

    if (m_nInnerType == kStreamUnknown) {
        frame.streamtype = kStreamRara;
        frame.SetData(payload);
        frame.SetBody(payload);
        m_pCallBack->OnFrame(frame, nullptr);
        return;
    }
    // The inner analyzer is replaced only when the type changes, so it keeps its state between
    // payloads.
    if (GetInnerType() != m_nInnerType)
        OpenInner(CreateInner(m_nInnerType));
    FeedInner(payload);
}

} // namespace Tovra::Vexil
