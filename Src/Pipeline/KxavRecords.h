#pragma once

// What the stream queue and the file index both do with frames of the KXAV kind.

#include "Records/FrameInfo.h"

#include <vector>

namespace Tovra::Vexil {

/// An extension record with its own copy of the descriptor data that it points at. Moving it keeps those pointers.
class COwnedExtInfo {
public:
    COwnedExtInfo() = default;
    /// Null counts as a zeroed record.
    explicit COwnedExtInfo(const ExtKXAVIFrameInfo* ext);
    COwnedExtInfo(COwnedExtInfo&&) noexcept = default;
    COwnedExtInfo& operator=(COwnedExtInfo&&) noexcept = default;

    const ExtKXAVIFrameInfo& Get() const { return m_record; }
    /// The record as a later frame receives it.
    ExtKXAVIFrameInfo GetInherited() const;

private:
    ExtKXAVIFrameInfo m_record{};
    std::vector<uint8_t> m_data;
};

/// Whether the frame is handed out with an extension record at all.
inline bool HasExtInfo(const FrameInfo& frame)
{
    return frame.frametype == kFrameVideo && IsKxavKind(frame.streamtype);
}

/// Whether it is handed out with its own record rather than the one kept last before it.
inline bool UsesOwnExtInfo(const FrameInfo& frame)
{
    return HasExtInfo(frame) && (IsIFrameSubtype(frame.framesubtype) || frame.framesubtype == kSubtypePVariant1);
}

/// Whether its record is kept, for itself and the frames after it.
inline bool KeepsExtInfo(const FrameInfo& frame)
{
    return UsesOwnExtInfo(frame) || (HasExtInfo(frame) && frame.framesubtype == kSubtypeJPEG);
}

/// MarkAsPlain for a frame that was decrypted.
void RewriteAsPlain(FrameInfo& frame);

/// Rewrites the encryption descriptor of a decrypted frame in its own bytes, so that a second parse sees plain data,
/// and clears the marks in the record.
inline void MarkAsPlain(FrameInfo& frame)
{
    if (frame.decrypted && IsKxavKind(frame.streamtype))
        RewriteAsPlain(frame);
}

} // namespace Tovra::Vexil
