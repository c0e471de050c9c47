#pragma once

// "N264" is H.264 with a length field in front of each unit. Each maker lays it out in its own way; these append the
// plain units to `out`, which must not hold their input, and return kOk, kErrOutOfMemory or the code they name.

#include "Tools/ByteBuffer.h"

namespace Tovra::Vexil {

/// The layout of Ruvu's "SVH4" entries and of ASF's "N264" streams.
int ExtractN264Nalus(ByteSpan data, CByteBuffer& out);

/// The layout of StarEx frames. kErrOutOfRange when the data ends inside a unit; what there is of it is appended.
int ParseN264(ByteSpan data, CByteBuffer& out);

/// Liyuan's layouts, told apart by content; kErrBadFormat for none of them. The payload runs from `payloadPos` to the
/// end of `frame`. Its first length field may lie up to 9 bytes earlier, in the frame's header.
int ParseN264_New(ByteSpan frame, size_t payloadPos, CByteBuffer& out);

} // namespace Tovra::Vexil
