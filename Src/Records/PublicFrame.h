#pragma once

#include "Records/FrameInfo.h"

namespace Tovra::Vexil {

/// Each writes its own fields of the public record and leaves the rest, reserved bytes included, as it is.
void CopyToPublicFrame(const FrameInfo& frame, VX_FRAME_INFO& out);
void CopyToPublicFrame(const ExtKXAVIFrameInfo& ext, VX_FRAME_INFO& out);
/// A record of the library's own, as if zeroed and then copied into: the extension fields stay 0 without `ext`. Each
/// byte is written once.
void MakePublicFrame(const FrameInfo& frame, const ExtKXAVIFrameInfo* ext, VX_FRAME_INFO& out);

} // namespace Tovra::Vexil
