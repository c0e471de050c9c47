#pragma once

// Builders for the Hik private format, which other formats also embed.

#include "Support/Samples.h"

namespace Tovra::Vexil::Testing {

constexpr int kHikAudioBlock = 0x1001;
/// Plus VX_SUBTYPE_I, _P or _B.
constexpr int kHikVideoBlock = 0x1003;

struct HikGroup {
    int blocks = 1;
    uint32_t resolution = kClipHeight << 16 | kClipWidth;
    uint32_t kind = 0x1000;
    uint32_t code = 0x1001;
    uint32_t packedTime = 0;
};

Bytes HikGroupHeader(const HikGroup& group);
Bytes HikBlock(int kind, const Bytes& data, uint32_t flags = 0);
/// A "4HKH" block, with mono 16-bit audio at 16 kHz.
Bytes HikMediaInfo(int videoStandard, int audioCodec = 0x7111, uint32_t version = 0, uint32_t resolution = 0);
/// An "IMKH" block, with mono A-law at 8 kHz. `system` is 1 for the private format, 2 for a program stream.
Bytes HikMediaInfoEx(int system, int videoCodec);

/// H264Clip and G711Clip behind an "IMKH" block.
Content HikPrivateClip();

} // namespace Tovra::Vexil::Testing
