/*
 * Keeps extension records beyond the life of the data they point at, and marks decrypted frames as
 * plain in both their bytes and their record.
 */
#include "Pipeline/KxavRecords.h"

namespace Tovra::Vexil {
namespace {

constexpr int kAesCodePos = 1;
constexpr uint8_t kAesCodePlain = 0xFF;
constexpr int kAes256AlgorithmPos = 2;
constexpr uint8_t kAes256AlgorithmPlain = 0;

} // namespace

COwnedExtInfo::COwnedExtInfo(const ExtKXAVIFrameInfo* ext)
{
    if (!ext)
        return;
    m_record = *ext;
    // Makes room for all three pieces at once: if a later insert moved the vector's memory, the
    // pointers that `own` already returned would dangle.
    m_data.reserve(ext->digtalsignatureencdeclen + ext->tagB0len + ext->tagB1len);
    const auto own = [this](const uint8_t* bytes, size_t length) -> const uint8_t* {
        return bytes && length != 0 ? &*m_data.insert(m_data.end(), bytes, bytes + length) : nullptr;
    };
    m_record.digtalsignatureencdecptr = own(ext->digtalsignatureencdecptr, ext->digtalsignatureencdeclen);
    m_record.tagB0data = own(ext->tagB0data, ext->tagB0len);
    m_record.tagB1data = own(ext->tagB1data, ext->tagB1len);
}

ExtKXAVIFrameInfo COwnedExtInfo::GetInherited() const
{
    // Copies the record alone: its pointers still lead into this object's `m_data`.
    ExtKXAVIFrameInfo record = m_record;
    if (record.extsubtype == kSubtypePVariant1)
        record.refframeseq = 0;
    return record;
}

void RewriteAsPlain(FrameInfo& frame)
{
    // These bytes were decrypted in place, so they are writable.
    auto* bytes = const_cast<uint8_t*>(frame.framedata);
    if (frame.encrypttype == kEncryptAES)
        bytes[frame.encryptdesc1pos + kAesCodePos] = kAesCodePlain;
    else if (frame.encrypttype == kEncryptAES256)
        bytes[frame.encryptdesc8pos + kAes256AlgorithmPos] = kAes256AlgorithmPlain;
    // Cleared last, since the type selects which byte is rewritten above.
    frame.encrypttype = kEncryptNone;
    frame.encryptlen = 0;
}

} // namespace Tovra::Vexil
