#include "StreamAnalzyer/Native/KxavStreamBase.h"

#include "Pipeline/FrameHelper.h"
#include "Tools/Time.h"

namespace Tovra::Vexil {
namespace {

/// A head is not looked at before this many bytes of its frame and the next have come.
constexpr int kMinBytesForHead = 48;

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

FrameOutcome CKxavStreamBase::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext)
{
    if (view.GetBE32(pos) == m_dialect.tailMagic) {
        // Delivered, so that the caller learns of the frame that lost its head.
        frame.valid = kStatusStrayTail;
        frame.framedatalen = kHeadWordSize;
        return FrameOutcome::Frame();
    }
    if (!view.HasRange(pos, IsFlushing() ? kKxavHeadSize : kMinBytesForHead))
        return FrameOutcome::NeedsInput();

    const auto head = KXAVFrameHead::Read(view.GetSpan(pos, kKxavHeadSize).first<kKxavHeadSize>());
    if (!head.IsSound())
        return MarkDamaged(frame);
    if (!view.HasRange(pos, head.totalLength))
        return FrameOutcome::NeedsInput();
    return FillFrame(view.GetSpan(pos, head.totalLength), head, frame, ext);
}

FrameOutcome CKxavStreamBase::MarkDamaged(FrameInfo& frame)
{
    frame.framedatalen = kHeadWordSize;
    return FrameOutcome::Damaged(frame);
}

KxavNotes CKxavStreamBase::Describe(ByteSpan bytes, const KXAVFrameHead& head, FrameInfo& frame,
                                    ExtKXAVIFrameInfo& ext) const
{
    head.Classify(m_dialect.revision, frame);
    frame.frameseq = head.sequence;
    frame.timestamp = head.timestampMs;
    frame.SetDate(PackedTimeToDate(head.date));
    frame.SetData(bytes);
    frame.SetBody(KxavPayload(bytes));

    const KxavNotes notes =
        ParseExtension(bytes.subspan(kKxavHeadSize, head.extensionLength), m_dialect.revision, frame, ext);
    frame.streamtype = notes.hasSvcLayer ? kStreamSVC : m_dialect.streamType;
    if (notes.wholePayloadEncrypted)
        frame.encryptlen = std::max(static_cast<int>(frame.framebodylen) - frame.encryptoffset, 0);
    return notes;
}

void CKxavStreamBase::CheckSequence(const FrameInfo& frame)
{
    if (frame.frametype != kFrameVideo || frame.matotalchannels != 0)
        return;

    const uint32_t step = static_cast<uint32_t>(frame.frameseq) - static_cast<uint32_t>(m_nLastVideoSeq);
    if (m_nLastVideoSeq != kNoSequence && step > 1) {
        FrameInfo placeholder{};
        placeholder.frametype = frame.frametype;
        placeholder.frameseq = static_cast<int32_t>(int64_t{frame.frameseq} - 1);
        placeholder.valid = kStatusSequenceGap;
        DeliverFrame(placeholder, nullptr);
    }
    m_nLastVideoSeq = frame.frameseq;
}

void CKxavStreamBase::CheckPayload(const KXAVFrameHead& head, std::optional<KxavPayloadCheck> check, bool isClear,
                                   FrameInfo& frame)
{
    if (check && !check->HoldsFor(KxavPayload(frame.Data())))
        frame.valid = kStatusBadChecksum;
    else if (head.IsWatermark() && isClear && !TakeWatermark(frame))
        frame.valid = kStatusBadWatermark;
}

bool CKxavStreamBase::IsKeyPicture(const FrameInfo& frame)
{
    return frame.frametype == kFrameVideo && IsIFrameSubtype(frame.framesubtype);
}

bool CKxavStreamBase::IsPredictedPicture(const FrameInfo& frame)
{
    return frame.frametype == kFrameVideo && !IsKeyPicture(frame) && frame.framesubtype != kSubtypeJPEG;
}

void CKxavStreamBase::InheritFromKeyPicture(FrameInfo& frame, const FrameInfo& key)
{
    InheritPictureFormat(frame, key);
    frame.ratevalue = key.ratevalue;
    frame.ratedenominator = key.ratedenominator;
    frame.rotationangle = key.rotationangle;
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
