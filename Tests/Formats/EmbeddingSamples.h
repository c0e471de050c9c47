#pragma once

// Builders for the recorders that embed other makers' formats: Ruvu and Rara.

#include "Support/Samples.h"

namespace Tovra::Vexil::Testing {

constexpr int kRuvuAudio = 5;
constexpr int kRuvuVideo = 2;
constexpr int kRuvuKeyFrame = 3;

struct RuvuEntry {
    Bytes frame;
    const char* fourCC = "H264";
    int kind = kRuvuVideo;
    uint32_t time = 0;
    std::optional<uint32_t> length{}; ///< In place of the true one.
};

/// An index block and its frames.
Bytes RuvuBlock(const std::vector<RuvuEntry>& entries, uint32_t baseTime = 0);
Bytes RaraFrame(int flag, const Bytes& payload);

Content RuvuH264();
Content RaraHikPrivate();
Content RaraHikPs();

} // namespace Tovra::Vexil::Testing
