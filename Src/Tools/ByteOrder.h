#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace Tovra::Vexil {

static_assert(std::endian::native == std::endian::little);

constexpr uint16_t ByteSwap16(uint16_t value)
{
    return __builtin_bswap16(value);
}

constexpr uint32_t ByteSwap32(uint32_t value)
{
    return __builtin_bswap32(value);
}

constexpr uint64_t ByteSwap64(uint64_t value)
{
    return __builtin_bswap64(value);
}

template <class T>
T LoadUnaligned(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

inline uint16_t LoadLE16(const uint8_t* bytes)
{
    return LoadUnaligned<uint16_t>(bytes);
}

inline uint32_t LoadLE24(const uint8_t* bytes)
{
    return LoadLE16(bytes) | uint32_t{bytes[2]} << 16;
}

inline uint32_t LoadLE32(const uint8_t* bytes)
{
    return LoadUnaligned<uint32_t>(bytes);
}

inline uint64_t LoadLE64(const uint8_t* bytes)
{
    return LoadUnaligned<uint64_t>(bytes);
}

inline uint16_t LoadBE16(const uint8_t* bytes)
{
    return ByteSwap16(LoadLE16(bytes));
}

inline uint32_t LoadBE24(const uint8_t* bytes)
{
    return uint32_t{LoadBE16(bytes)} << 8 | bytes[2];
}

inline uint32_t LoadBE32(const uint8_t* bytes)
{
    return ByteSwap32(LoadLE32(bytes));
}

inline uint64_t LoadBE64(const uint8_t* bytes)
{
    return ByteSwap64(LoadLE64(bytes));
}

/// Four characters as LoadBE32 reads them, which is also how the scan window holds them.
consteval uint32_t FourCC(const char (&text)[5])
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | static_cast<uint8_t>(text[i]);
    return value;
}

/// Bits [firstBit, endBit) of a big-endian field that was loaded as it is stored; bit 0 is the most significant.
constexpr uint16_t ExtractBits16(uint16_t stored, int firstBit, int endBit)
{
    return static_cast<uint16_t>(ByteSwap16(stored) >> (16 - endBit) & ((1U << (endBit - firstBit)) - 1));
}

} // namespace Tovra::Vexil
