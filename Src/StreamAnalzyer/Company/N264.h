#pragma once

// "N264" is H.264 with a length field in front of each unit. Each maker lays it out in its own way; these append the
// plain units to `out`, which must not hold `data`, and return kOk or kErrOutOfMemory.

#include "Tools/ByteBuffer.h"

namespace Tovra::Vexil {

/// The layout of Ruvu's "SVH4" entries and of ASF's "N264" streams.
int ExtractN264Nalus(ByteSpan data, CByteBuffer& out);

} // namespace Tovra::Vexil
