#include "StreamAnalzyer/Native/KxavKeys.h"

#include "StreamAnalzyer/Native/KxavFormat.h"
#include "Tools/ByteReader.h"

namespace Tovra::Vexil {

int CKxavKeys::SetKey(int keyType, ByteSpan key)
{
    const bool accepted = keyType == kEncryptAES ? m_aes.SetKey(key) : m_decrypt.SetKey(keyType, key);
    return accepted ? kOk : kErrBadParameter;
}

CKxavKeys::Outcome CKxavKeys::DecryptFrame(const FrameInfo& frame) const
{
    const bool ecb = frame.encrypttype == kEncryptAES && m_aes.IsKeySet();
    const bool ofb = frame.encrypttype == kEncryptAES256 && m_decrypt.HasKey();
    if (frame.encryptlen == 0 || !(ecb || ofb))
        return Outcome::NothingToDo;

    CByteReader payload(KxavPayload(frame.Data()));
    const auto range =
        payload.Skip(frame.encryptoffset) ? payload.TakeSpan(static_cast<uint32_t>(frame.encryptlen)) : std::nullopt;
    if (!range)
        return Outcome::Failed;

    // Whoever feeds encrypted frames lends the library their bytes for this.
    const std::span inPlace(const_cast<uint8_t*>(range->data()), range->size());
    const bool done =
        ecb ? m_aes.Decrypt(*range, inPlace).has_value() : m_decrypt.DecryptFrame(frame, *range, inPlace.data());
    return done ? Outcome::Decrypted : Outcome::Failed;
}

} // namespace Tovra::Vexil
