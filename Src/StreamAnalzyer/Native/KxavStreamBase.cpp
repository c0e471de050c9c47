#include "StreamAnalzyer/Native/KxavStreamBase.h"

namespace Tovra::Vexil {
namespace {

constexpr uint8_t FirstByte(uint32_t word)
{
    return static_cast<uint8_t>(word >> 24);
}

} // namespace

CKxavStreamBase::CKxavStreamBase(const KxavDialect& dialect)
    : CStreamParseBase({FirstByte(dialect.headMagic), FirstByte(dialect.tailMagic)}), m_dialect(dialect)
{}

bool CKxavStreamBase::IsFrameHead(uint32_t window) const
{
    return window == m_dialect.headMagic || window == m_dialect.tailMagic;
}

ByteSpan CKxavStreamBase::GetShortStart(CLogicData& view, int pos) const
{
    const ByteSpan head = IsFlushing() ? view.GetSpan(pos, kKxavHeadSize) : ByteSpan();
    return head.empty() ? view.GetSpan(pos, kHeadWordSize) : head;
}

FrameOutcome CKxavStreamBase::MarkStrayTail(FrameInfo& frame)
{
    // Delivered, so that the caller learns of the frame that lost its head.
    frame.valid = kStatusStrayTail;
    frame.framedatalen = kHeadWordSize;
    return FrameOutcome::Frame();
}

FrameOutcome CKxavStreamBase::MarkDamaged(FrameInfo& frame)
{
    frame.framedatalen = kHeadWordSize;
    return FrameOutcome::Damaged(frame);
}

void CKxavStreamBase::DeliverGapPlaceholder(const FrameInfo& frame)
{
    FrameInfo placeholder{};
    placeholder.frametype = frame.frametype;
    placeholder.frameseq = static_cast<int32_t>(int64_t{frame.frameseq} - 1);
    placeholder.valid = kStatusSequenceGap;
    DeliverFrame(placeholder, nullptr);
}

void CKxavStreamBase::CheckPayloadAndWatermark(const KxavPayloadCheck* check, bool readsWatermark, FrameInfo& frame)
{
    if (check && !check->HoldsFor(KxavPayload(frame.Data())))
        frame.valid = kStatusBadChecksum;
    else if (readsWatermark && !TakeWatermark(frame))
        frame.valid = kStatusBadWatermark;
}

int CKxavStreamBase::ParseFrameInfo(FrameInfo& frame) const
{
    const ByteSpan bytes = frame.Data();
    if (bytes.size() < kKxavHeadSize || LoadBE32(bytes.data()) != m_dialect.headMagic)
        return kErrBadParameter;
    const auto head = KXAVFrameHead::Read(bytes.first<kKxavHeadSize>());
    if (std::ssize(bytes) < head.PayloadPos())
        return kErrBadParameter;

    head.Classify(m_dialect.revision, frame);
    ExtKXAVIFrameInfo unused{};
    ParseExtension(bytes.subspan(kKxavHeadSize, head.extensionLength), m_dialect.revision, frame, unused);

    const ByteSpan rest = bytes.subspan(head.PayloadPos());
    const int64_t stated = int64_t{head.totalLength} - head.PayloadPos() - kKxavTailSize;
    frame.SetBody(rest.first(std::clamp<int64_t>(stated, 0, std::ssize(rest))));
    return kOk;
}

} // namespace Tovra::Vexil
