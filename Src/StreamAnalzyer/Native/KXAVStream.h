#pragma once

#include "Pipeline/KxavRecords.h"
#include "StreamAnalzyer/Native/KxavKeys.h"
#include "StreamAnalzyer/Native/KxavStreamBase.h"

#include <map>
#include <memory>

namespace Tovra::Vexil {

/// The analyzer of KXAV streams. Payloads are never copied, and are decrypted where they lie.
class CKXAVStream : public CKxavStreamBase {
public:
    CKXAVStream() : CKxavStreamBase(kKxavDialect) {}

    /// The detector's test of kKxavHeadSize bytes; null fails it.
    /// `head` is null or holds kKxavHeadSize bytes.
    static bool IsValidHeader(const uint8_t* head)
    {
        return head && KXAVFrameHead::Read(std::span<const uint8_t, kKxavHeadSize>(head, kKxavHeadSize)).IsTypical();
    }

    int SetEncryptKey(int keyType, ByteSpan key) override;

    /// The keys as they were when the last frame was decrypted. A stream may bring new ones at any time.
    const std::shared_ptr<const CKxavKeys>& LastUsedKeys() const { return m_lastUsedKeys; }

private:
    struct KeyFrame {
        FrameInfo frame;
        COwnedExtInfo ext;
    };

    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    /// Fills the records for `bytes`, which the sound `head` says are one frame.
    FrameOutcome FillFrame(ByteSpan bytes, const KXAVFrameHead& head, FrameInfo& frame, ExtKXAVIFrameInfo& ext);
    /// With keys set.
    void Decrypt(FrameInfo& frame);
    /// The records of the last key frame of its layer, for the frames that follow it.
    void KeepKeyFrame(const FrameInfo& frame, const ExtKXAVIFrameInfo& ext);
    /// What a P or B frame takes from the key frame of its layer, if one came.
    void InheritFromKeyFrame(int ownRate, FrameInfo& frame, ExtKXAVIFrameInfo& ext);

    std::map<uint8_t, KeyFrame> m_keyFrameInfos; ///< The last of each SVC layer.
    std::shared_ptr<const CKxavKeys> m_keys;     ///< Replaced, never changed.
    std::shared_ptr<const CKxavKeys> m_lastUsedKeys;
};

} // namespace Tovra::Vexil
