#pragma once

#include "Tools/Aes.h"
#include "Tools/Decrypt.h"

namespace Tovra::Vexil {

/// The keys of both encryption types of KXAV. Decrypting changes nothing here, so threads may share them.
class CKxavKeys {
public:
    enum class Outcome { NothingToDo, Decrypted, Failed };

    /// kErrBadParameter, with nothing changed, for an unknown type or a key that its cipher refuses.
    int SetKey(int keyType, ByteSpan key);

    /// Decrypts the encrypted range of a whole frame where it lies, if there is a key for its type.
    Outcome DecryptFrame(const FrameInfo& frame) const;

private:
    CVXAes m_aes;
    CVXDecrypt m_decrypt;
};

} // namespace Tovra::Vexil
