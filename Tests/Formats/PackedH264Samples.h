#pragma once

// Builders for the recorders that cut H.264 up or repack its units: Liyuan, Kaer, StarEx and Crearo.

#include "Support/Samples.h"

namespace Tovra::Vexil::Testing {

/// The slices and parameter sets of an access unit, each behind 00 00 00 01.
std::vector<Bytes> N264Units(const Bytes& accessUnit);
/// Each unit behind its 32-bit length.
Bytes WithLengths(const std::vector<Bytes>& units);

Bytes LiyuanFrame(int kind, const Bytes& payload, int byte9 = kClipRate, uint32_t word12 = 1000);
Bytes StarExFrame(const Bytes& payload, int kind = 1);
Bytes CrearoFrame(const Bytes& payload);
/// The blocks of one picture; it begins with 00 00 00 01.
std::vector<Bytes> KaerVideoBlocks(int id, int tick, const Bytes& picture);
Bytes KaerAudioBlock(int id, int tick, const Bytes& samples);

} // namespace Tovra::Vexil::Testing
