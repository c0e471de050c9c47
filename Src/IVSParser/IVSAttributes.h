#pragma once

#include "Records/FrameInfo.h"
#include "VexilIVS.h"

namespace Tovra::Vexil {

/// Decodes the type-length-value list of a vehicle or a common object. False when it is malformed.
[[nodiscard]] bool ParseAttribute(ByteSpan list, IVSAttributes& attributes);

/// Decodes the one attribute of a signal flow, which runs to the end of its object. False when it is malformed.
[[nodiscard]] bool ParseSignalFlowAttribute8D(ByteSpan bytes, IVSSignalFlow& flow);

} // namespace Tovra::Vexil
