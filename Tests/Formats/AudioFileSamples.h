#pragma once

#include "Support/Samples.h"

namespace Tovra::Vexil::Testing {

/// The ID3v2 tag that opens an HLS audio segment: the time stamp of its first sample, on the 90 kHz clock.
Bytes HlsTag(uint64_t timestamp);

} // namespace Tovra::Vexil::Testing
