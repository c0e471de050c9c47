#pragma once

#include "StreamAnalzyer/Native/KxavKeys.h"
#include "StreamAnalzyer/Native/KxavStreamBase.h"

namespace Tovra::Vexil {

/// The analyzer of ZLAV streams: the KXAV layout under other magic words, with AES keys only, one remembered key
/// frame, and no look into the payload. A frame that it decrypts keeps its encryption marks.
class CZLAVStream : public CKxavStreamBase {
public:
    CZLAVStream() : CKxavStreamBase(kZlavDialect) {}

    /// The detector's test of kKxavHeadSize bytes; null fails it.
    /// `head` is null or holds kKxavHeadSize bytes.
    static bool IsValidKxavHeader(const uint8_t* head)
    {
        return head && KXAVFrameHead::Read(std::span<const uint8_t, kKxavHeadSize>(head, kKxavHeadSize)).IsTypical();
    }

    int SetEncryptKey(int keyType, ByteSpan key) override;
    /// Safe on another thread during a parse.
    CKxavKeys::Outcome DecryptFrame(const FrameInfo& frame) const { return m_keys.DecryptFrame(frame); }

private:
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    /// Fills the records for `bytes`, which the sound `head` says are one frame.
    FrameOutcome FillFrame(ByteSpan bytes, const KXAVFrameHead& head, FrameInfo& frame, ExtKXAVIFrameInfo& ext);
    bool SearchNextFrameHead(CLogicData& view, int frameStart, FrameInfo& frame) override;

    FrameInfo m_lastKeyFrame{};
    CKxavKeys m_keys;
};

} // namespace Tovra::Vexil
