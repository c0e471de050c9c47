#pragma once

#include "Records/FrameInfo.h"

namespace Tovra::Vexil {

/// Each writes its own fields of the public record and leaves the rest, reserved bytes included, as it is.
void CopyToPublicFrame(const FrameInfo& frame, VX_FRAME_INFO& out);
void CopyToPublicFrame(const ExtKXAVIFrameInfo& ext, VX_FRAME_INFO& out);

} // namespace Tovra::Vexil
