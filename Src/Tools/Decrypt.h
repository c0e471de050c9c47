#pragma once

#include "Records/FrameInfo.h"

#include <array>
#include <optional>

namespace Tovra::Vexil {

/// The last ten AES-256 keys, and OFB decryption of a frame with the one that it names.
class CVXDecrypt {
public:
    using KeyId = std::array<uint8_t, 16>;
    using Key = std::array<uint8_t, 32>;

    bool HasKey() const { return m_keyCount != 0; }

    /// Takes kEncryptAES256 only: either 49-byte records (the byte 1, an id, a key), or any other bytes, from which a
    /// key with the all-zero id is derived.
    bool SetKey(int keyType, ByteSpan data);

    /// Writes `src.size()` bytes to `dst`, which may be `src`. False, with nothing written, for no bytes and unless the
    /// ring holds the frame's key with the frame's check value.
    bool DecryptFrame(const FrameInfo& frame, ByteSpan src, uint8_t* dst) const;

    /// Fills `out` with the SHA-256 digest of `data`, then the digest of that digest, and so on.
    static bool DeriveKey(ByteSpan data, std::span<uint8_t> out);

    /// What an encoder writes as a frame's `encryptkeycheck`; nothing when the digest fails.
    static std::optional<uint16_t> KeyCheckValue(const KeyId& id, const Key& key);

private:
    struct Slot {
        KeyId id;
        Key key;
        uint16_t checkValue;
    };

    bool Store(const KeyId& id, const Key& key);
    const Slot* FindSlot(const KeyId& id) const;

    std::array<Slot, 10> m_slots{};
    size_t m_keyCount = 0; ///< Of all keys ever stored.
};

} // namespace Tovra::Vexil
