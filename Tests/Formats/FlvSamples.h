/*
 * Gives tests the tag types and two builders for putting FLV files together by hand.
 */
#pragma once

#include "Support/Samples.h"

namespace Tovra::Vexil::Testing {

constexpr int kFlvAudio = 8;
constexpr int kFlvVideo = 9;

/// With its PreviousTagSize.
Bytes FlvTag(int type, const Bytes& data, uint32_t timestamp = 0);
Bytes FlvFile(const std::vector<Bytes>& tags);

} // namespace Tovra::Vexil::Testing
