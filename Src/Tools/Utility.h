#pragma once

#include "Records/FrameInfo.h"

#include <bit>
#include <string>
#include <string_view>

namespace Tovra::Vexil {

/// The audio encode type of a WAVEFORMATEX format tag; kEncodeUnknown for any other.
int WaveTagToAudioType(uint32_t tag);

/// A-law for a name that begins with "G711" or "g711", else kEncodeUnknown.
int AudioTypeFromCodecName(std::string_view name);

/// From the last dot of the path on; empty without one.
std::string GetFileExtension(std::string_view path);

void ToUpperAscii(std::span<char> text);

/// The integer part, plus 1 when the fraction is 0.5 or more (so -2.7 gives -2). Saturates; not-a-number gives 0.
int RoundHalfUp(double value);

/// The number of significant bits, and 1 for 0.
constexpr int GetBitLength(uint32_t value)
{
    return static_cast<int>(std::bit_width(value | 1));
}

/// From signed 16.16 fixed point.
constexpr double FixedToDouble(int32_t value)
{
    return value / 65536.0;
}

} // namespace Tovra::Vexil
