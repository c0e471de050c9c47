#pragma once

#include "Records/FrameInfo.h"

namespace Tovra::Vexil {

/// Each writes its own fields of the public record and leaves the rest, reserved bytes included, as it is.
void CopyToPublicFrame(const FrameInfo& frame, VX_FRAME_INFO& out);
void CopyToPublicFrame(const ExtKXAVIFrameInfo& ext, VX_FRAME_INFO& out);
/// A record of the library's own, as if zeroed and then copied into: the extension fields are 0 without `ext`. It is
/// made fastest in a record that was made before, whose reserved members are 0 already.
void MakePublicFrame(const FrameInfo& frame, const ExtKXAVIFrameInfo* ext, VX_FRAME_INFO& out);

} // namespace Tovra::Vexil
