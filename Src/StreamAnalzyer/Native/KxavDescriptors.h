#pragma once

#include "StreamAnalzyer/Native/KxavFormat.h"

namespace Tovra::Vexil {

/// Descriptor 0x88.
struct KxavPayloadCheck {
    uint32_t expected;
    uint8_t kind;

    bool HoldsFor(ByteSpan payload) const;
};

/// What the descriptors of a frame say that has no place in its records.
struct KxavNotes {
    std::optional<KxavPayloadCheck> payloadCheck;
    int ownRate = 0; ///< From descriptor 0x81, which outranks the rate that a P or B frame inherits.
    bool hasSvcLayer = false;
    bool wholePayloadEncrypted = false;
};

/// Applies the descriptors of an extension area to the records, whose `frameseq` is set already. A descriptor that
/// does not fit into the area is ignored. The data pointers of `ext` point into the area.
KxavNotes ParseExtension(ByteSpan area, KxavRevision revision, FrameInfo& frame, ExtKXAVIFrameInfo& ext);

} // namespace Tovra::Vexil
