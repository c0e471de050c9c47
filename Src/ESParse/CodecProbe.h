#pragma once

#include "ESParse/ESParser.h"

#include <memory>

namespace Tovra::Vexil {

enum class ProbedCodec { Unknown, MPEG4, H264, H265, MPEG2 };

/// Guesses the codec of a payload from the first start code that is typical of one.
ProbedCodec ProbeVideoCodec(ByteSpan data);

/// The parser of a video encode type; null when there is none.
std::unique_ptr<CESParser> CreateESParser(int encodeType);

} // namespace Tovra::Vexil
