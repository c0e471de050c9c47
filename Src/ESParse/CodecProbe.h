#pragma once

#include "ESParse/ESParser.h"

#include <memory>

namespace Tovra::Vexil {

enum class ProbedCodec { Unknown, MPEG4, H264, H265, MPEG2 };

/// Guesses the codec of a payload from the first start code that is typical of one.
ProbedCodec ProbeVideoCodec(ByteSpan data);
/// The same for a payload that may begin anywhere in its stream, from the first unit that only one codec has. The
/// slice codes of MPEG-2 video are NAL headers of H.264 too, so slices decide nothing: a stream is told by its
/// sequence headers, which stand before every key frame.
ProbedCodec ProbeVideoCodecByHeaders(ByteSpan data);

/// The parser of a video encode type; null when there is none.
std::unique_ptr<CESParser> CreateESParser(int encodeType);

} // namespace Tovra::Vexil
