#pragma once

#include "Pipeline/FrameHelper.h"
#include "Pipeline/StreamParseBase.h"
#include "StreamAnalzyer/Native/KxavDescriptors.h"
#include "Tools/Time.h"

namespace Tovra::Vexil {

/// What the KXAV and ZLAV analyzers share: finding whole frames, describing them, and the checks that end a frame.
class CKxavStreamBase : public CStreamParseBase {
public:
    int GetStreamType() const override { return m_dialect.streamType; }

    /// For a frame that another format carries in `framedata`: sets the types, the descriptors' fields and the body.
    /// It checks and decrypts nothing, and takes a cut frame as far as it goes.
    int ParseFrameInfo(FrameInfo& frame) const;

protected:
    explicit CKxavStreamBase(const KxavDialect& dialect);

    /// Builds the frame at `pos` with `fill(bytes, head)`, which fills the records for `bytes`, the whole frame that
    /// the sound `head` begins. Inline, so that each analyzer's fill is compiled into its BuildFrame, without a call
    /// and without the head going through memory between them.
    template <class Fill>
    FrameOutcome BuildWith(CLogicData& view, int pos, FrameInfo& frame, Fill fill)
    {
        ByteSpan start = view.GetSpan(pos, kMinBytesForHead);
        if (start.empty())
            start = GetShortStart(view, pos);
        if (start.size() >= kHeadWordSize && LoadBE32(start.data()) == m_dialect.tailMagic)
            return MarkStrayTail(frame);
        if (start.size() < kKxavHeadSize)
            return FrameOutcome::NeedsInput();

        const auto head = KXAVFrameHead::Read(start.first<kKxavHeadSize>());
        if (!head.IsSound())
            return MarkDamaged(frame);
        const ByteSpan bytes = view.GetSpan(pos, head.totalLength);
        if (bytes.empty())
            return FrameOutcome::NeedsInput();
        return fill(bytes, head);
    }

    /// Everything that the head and the descriptors say, in the zeroed records of BuildFrame. `bytes` are the whole
    /// frame that the sound `head` begins.
    KxavNotes Describe(ByteSpan bytes, const KXAVFrameHead& head, FrameInfo& frame, ExtKXAVIFrameInfo& ext)
    {
        head.Classify(m_dialect.revision, frame);
        frame.frameseq = head.sequence;
        frame.timestamp = head.timestampMs;
        // Frames come many a second.
        if (head.date != m_nPackedDate) {
            m_nPackedDate = head.date;
            m_date = PackedTimeToDate(head.date);
        }
        frame.SetDate(m_date);
        frame.SetData(bytes);
        frame.SetBody(bytes.first(bytes.size() - kKxavTailSize).subspan(head.PayloadPos()));

        // Without descriptors the walk would only look at the encoding of the zeroed record.
        const KxavNotes notes =
            head.extensionLength == 0
                ? KxavNotes()
                : ParseExtension(bytes.subspan(kKxavHeadSize, head.extensionLength), m_dialect.revision, frame, ext);
        frame.streamtype = notes.hasSvcLayer ? kStreamSVC : m_dialect.streamType;
        if (notes.wholePayloadEncrypted)
            frame.encryptlen = std::max(static_cast<int>(frame.framebodylen) - frame.encryptoffset, 0);
        return notes;
    }

    /// Delivers a placeholder ahead of a video frame that does not follow the last one.
    void CheckSequence(const FrameInfo& frame)
    {
        if (frame.frametype != kFrameVideo || frame.matotalchannels != 0)
            return;
        const uint32_t step = static_cast<uint32_t>(frame.frameseq) - static_cast<uint32_t>(m_nLastVideoSeq);
        if (m_nLastVideoSeq != kNoSequence && step > 1)
            DeliverGapPlaceholder(frame);
        m_nLastVideoSeq = frame.frameseq;
    }

    /// Checks the payload, if `check` is given, and then the watermark, if there is a readable one.
    static void CheckPayload(const KXAVFrameHead& head, const KxavPayloadCheck* check, bool isClear, FrameInfo& frame)
    {
        if (check || head.IsWatermark())
            CheckPayloadAndWatermark(check, head.IsWatermark() && isClear, frame);
    }

    /// A damaged frame costs its magic word and no more.
    static FrameOutcome MarkDamaged(FrameInfo& frame);

    static bool IsKeyPicture(const FrameInfo& frame)
    {
        return frame.frametype == kFrameVideo && IsIFrameSubtype(frame.framesubtype);
    }

    static bool IsPredictedPicture(const FrameInfo& frame)
    {
        return frame.frametype == kFrameVideo && !IsIFrameSubtype(frame.framesubtype) &&
               frame.framesubtype != kSubtypeJPEG;
    }

    static void InheritFromKeyPicture(FrameInfo& frame, const FrameInfo& key)
    {
        InheritPictureFormat(frame, key);
        frame.ratevalue = key.ratevalue;
        frame.ratedenominator = key.ratedenominator;
        frame.rotationangle = key.rotationangle;
    }

    /// A damaged head costs its magic word and no more.
    bool SearchNextFrameHead(CLogicData& /*view*/, int /*frameStart*/, FrameInfo& /*frame*/) override { return true; }

private:
    static constexpr int kNoSequence = -1;
    /// A head is not looked at before this many bytes of its frame and the next have come.
    static constexpr int kMinBytesForHead = 48;

    bool IsFrameHead(uint32_t window) const override;
    /// Where fewer than kMinBytesForHead bytes have come: the head if it may be looked at, else the head word.
    ByteSpan GetShortStart(CLogicData& view, int pos) const;
    static FrameOutcome MarkStrayTail(FrameInfo& frame);
    void DeliverGapPlaceholder(const FrameInfo& frame);
    /// `readsWatermark` for a watermark frame whose payload is clear. The head stays out of it, so that it can stay in
    /// registers.
    static void CheckPayloadAndWatermark(const KxavPayloadCheck* check, bool readsWatermark, FrameInfo& frame);

    const KxavDialect m_dialect; ///< A copy, as every frame asks for it.
    int m_nLastVideoSeq = kNoSequence;
    uint32_t m_nPackedDate = 0;            ///< Of the last frame described.
    TimeInfo m_date = PackedTimeToDate(0); ///< The same, converted.
};

} // namespace Tovra::Vexil
