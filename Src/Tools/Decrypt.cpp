/*
 * Turns key data into a ring of ten AES-256 keys and decrypts frames with the key that they name.
 * SetKey either splits the data into key records or derives one key by hashing it; both ways end
 * in Store, which keeps a check value beside the key. DecryptFrame looks up a slot by the frame's
 * id and runs the cipher only when the check values agree, so the key has to be set before its
 * frames arrive.
 */
#include "Tools/Decrypt.h"

#include "Fundo/Crc16.h"

#include <algorithm>
#include <memory>
#include <openssl/evp.h>
#include <utility>

namespace Tovra::Vexil {
namespace {

using Digest = std::array<uint8_t, 32>;

constexpr uint8_t kKeyRecordType = 1;
constexpr size_t kKeyRecordIdOffset = 1;
constexpr size_t kKeyRecordKeyOffset = 17;
constexpr size_t kKeyRecordSize = 49;

// Encoders must use the same two bytes: see Docs/Encryption.md.
constexpr uint8_t kCheckMarker = 0x01;
constexpr uint8_t kCheckSeparator = ':';

std::optional<Digest> Sha256(ByteSpan bytes)
{
    Digest digest;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), nullptr, EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    return digest;
}

template <class Array>
Array CopyOf(const uint8_t* bytes)
{
    Array array;
    std::copy_n(bytes, array.size(), array.begin());
    return array;
}

bool RunAes256Ofb(const CVXDecrypt::Key& key, const uint8_t* iv, ByteSpan src, uint8_t* dst)
{
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                  EVP_CIPHER_CTX_free);
    int written = 0;
    // OFB is a stream mode: the output is as long as the input, so there is no padding and no
    // final call. OpenSSL takes the length as an int, hence the range check before the cast.
    return context && std::in_range<int>(src.size()) &&
           EVP_DecryptInit_ex(context.get(), EVP_aes_256_ofb(), nullptr, key.data(), iv) == 1 &&
           EVP_DecryptUpdate(context.get(), dst, &written, src.data(), static_cast<int>(src.size())) == 1;
}

} // namespace

bool CVXDecrypt::SetKey(int keyType, ByteSpan data)
{
    if (keyType != kEncryptAES256 || data.empty())
        return false;

    // 98 bytes that start with 1 are two records, while 50 such bytes are hashed as a whole.
    if (data[0] != kKeyRecordType || data.size() % kKeyRecordSize != 0) {
        Key key;
        return DeriveKey(data, key) && Store(KeyId{}, key);
    }
    // Records stored before one that fails stay in the ring.
    for (; !data.empty(); data = data.subspan(kKeyRecordSize)) {
        if (!Store(CopyOf<KeyId>(&data[kKeyRecordIdOffset]), CopyOf<Key>(&data[kKeyRecordKeyOffset])))
            return false;
    }
    return true;
}

bool CVXDecrypt::DecryptFrame(const FrameInfo& frame, ByteSpan src, uint8_t* dst) const
{
    if (frame.encrypttype != kEncryptAES256 || src.empty())
        return false;
    const Slot* slot = FindSlot(CopyOf<KeyId>(frame.encryptkeyid));
    return slot && slot->checkValue == frame.encryptkeycheck && RunAes256Ofb(slot->key, frame.encryptiv, src, dst);
}

bool CVXDecrypt::DeriveKey(ByteSpan data, std::span<uint8_t> out)
{
    if (data.empty())
        return false;
    // A 32-byte key is the first digest alone; 40 bytes would add 8 from the second digest.
    for (auto digest = Sha256(data); digest; digest = Sha256(*digest)) {
        const size_t count = std::min(out.size(), digest->size());
        std::copy_n(digest->begin(), count, out.begin());
        out = out.subspan(count);
        if (out.empty())
            return true;
    }
    return false;
}

std::optional<uint16_t> CVXDecrypt::KeyCheckValue(const KeyId& id, const Key& key)
{
    // 51 bytes: marker, separator, 16 of id, separator, 32 of key.
    std::array<uint8_t, 3 + sizeof id + sizeof key> text{kCheckMarker, kCheckSeparator};
    const auto afterId = std::ranges::copy(id, text.begin() + 2).out;
    *afterId = kCheckSeparator;
    std::ranges::copy(key, afterId + 1);

    const auto digest = Sha256(text);
    if (!digest)
        return std::nullopt;
    return Utils::crc16(0, digest->data(), digest->size());
}

bool CVXDecrypt::Store(const KeyId& id, const Key& key)
{
    const auto checkValue = KeyCheckValue(id, key);
    // The eleventh key gets index 10 % 10 = 0 and replaces the oldest; a failed digest leaves the
    // ring and the count alone.
    if (checkValue)
        m_slots[m_keyCount++ % m_slots.size()] = {id, key, *checkValue};
    return checkValue.has_value();
}

const CVXDecrypt::Slot* CVXDecrypt::FindSlot(const KeyId& id) const
{
    // A frame without a key id means the first slot, whatever that holds.
    if (id == KeyId{})
        return HasKey() ? &m_slots.front() : nullptr;
    // Unfilled slots have a zero id, which was handled above, so they cannot match here.
    const auto found = std::ranges::find(m_slots, id, &Slot::id);
    return found != m_slots.end() ? &*found : nullptr;
}

} // namespace Tovra::Vexil
