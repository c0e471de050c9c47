#pragma once

#include "Tools/ByteReader.h"
#include "VexilIVS.h"

namespace Tovra::Vexil {

/// Decodes the next object of a group into a zeroed record and steps over it. False when it is malformed.
[[nodiscard]] bool ParseIVSObject(CByteReader& group, IVSObject& object);

} // namespace Tovra::Vexil
