#pragma once

// The decoders behind VX_ParseIVS, one for each parse type. Each returns the code of the call.

#include "IVSParser/IVSRecords.h"
#include "Records/FrameInfo.h"

namespace Tovra::Vexil {

/// Track objects.
int ParseIVSTrack(ByteSpan block, const IVSSink& sink);

/// Extended track objects and, in version 2, their extensions.
int ParseIVSTrackEx(ByteSpan block, const IVSSink& sink);

/// A list of A1 segments and segments of object groups.
int ParseIVSTrackEx2(ByteSpan block, const IVSSink& sink);

/// Scene records.
int ParseIVSTrackEx3(ByteSpan block, const IVSSink& sink);

/// A list of typed segments, of which the traffic segments are decoded.
int ParseIVSTrackEx15(ByteSpan block, const IVSSink& sink);

} // namespace Tovra::Vexil
