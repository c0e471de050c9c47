#pragma once

#include "Records/FrameInfo.h"
#include "Tools/ByteOrder.h"

#include <optional>

namespace Tovra::Vexil {

constexpr uint32_t kHikMediaMark = FourCC("IMKH");
constexpr int kHikMediaHeaderSize = 40;

enum class HikContainer : uint16_t { None = 0, Private = 1, ProgramStream = 2, Mp4 = 5, Asf = 6 };

/// The header that stands before a Hik recording, whatever its container.
struct HikMediaInfo {
    HikContainer container;
    uint16_t videoCodec;
    uint16_t audioCodec;
    int channels;
    int bitsPerSample;
    int sampleRate;
    int bitRate;
};

/// Empty when the bytes are too few or lack the mark.
inline std::optional<HikMediaInfo> ReadHikMediaHeader(ByteSpan bytes)
{
    if (bytes.size() < kHikMediaHeaderSize || LoadBE32(bytes.data()) != kHikMediaMark)
        return std::nullopt;
    return HikMediaInfo{.container = static_cast<HikContainer>(LoadLE16(&bytes[8])),
                        .videoCodec = LoadLE16(&bytes[10]),
                        .audioCodec = LoadLE16(&bytes[12]),
                        .channels = bytes[14],
                        .bitsPerSample = bytes[15],
                        .sampleRate = static_cast<int>(LoadLE32(&bytes[16])),
                        .bitRate = static_cast<int>(LoadLE32(&bytes[20]))};
}

} // namespace Tovra::Vexil
