#pragma once

#include "Records/FrameInfo.h"

namespace Tovra::Vexil {

/// The CRC-32 of IEEE 802.3.
uint32_t Crc32(ByteSpan bytes);

/// Over little-endian 32-bit words; a last, partial word is filled up with zeros.
uint32_t Sum32(ByteSpan bytes);
uint32_t Xor32(ByteSpan bytes);

inline uint8_t Sum8(ByteSpan bytes)
{
    uint8_t sum = 0;
    for (const uint8_t byte : bytes)
        sum += byte;
    return sum;
}

} // namespace Tovra::Vexil
