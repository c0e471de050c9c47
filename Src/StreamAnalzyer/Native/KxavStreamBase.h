#pragma once

#include "Pipeline/StreamParseBase.h"
#include "StreamAnalzyer/Native/KxavDescriptors.h"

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

    /// Fills the records for `bytes`, which a sound head says are one frame.
    virtual FrameOutcome FillFrame(ByteSpan bytes, const KXAVFrameHead& head, FrameInfo& frame,
                                   ExtKXAVIFrameInfo& ext) = 0;

    /// Everything that the head and the descriptors say.
    KxavNotes Describe(ByteSpan bytes, const KXAVFrameHead& head, FrameInfo& frame, ExtKXAVIFrameInfo& ext) const;
    /// Delivers a placeholder ahead of a video frame that does not follow the last one.
    void CheckSequence(const FrameInfo& frame);
    /// Checks the payload, if `check` is given, and then the watermark, if there is a readable one.
    static void CheckPayload(const KXAVFrameHead& head, std::optional<KxavPayloadCheck> check, bool isClear,
                             FrameInfo& frame);
    /// A damaged frame costs its magic word and no more.
    static FrameOutcome MarkDamaged(FrameInfo& frame);

    static bool IsKeyPicture(const FrameInfo& frame);
    static bool IsPredictedPicture(const FrameInfo& frame);
    static void InheritFromKeyPicture(FrameInfo& frame, const FrameInfo& key);

    /// A damaged head costs its magic word and no more.
    bool SearchNextFrameHead(CLogicData& /*view*/, int /*frameStart*/, FrameInfo& /*frame*/) override { return true; }

private:
    static constexpr int kNoSequence = -1;

    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;

    const KxavDialect& m_dialect;
    int m_nLastVideoSeq = kNoSequence;
};

} // namespace Tovra::Vexil
