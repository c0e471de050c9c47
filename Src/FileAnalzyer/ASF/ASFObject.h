#pragma once

#include "Records/FrameInfo.h"

#include <algorithm>
#include <array>

namespace Tovra::Vexil {

/// As it is stored. Every object of an ASF file begins with one, and so does every object of an IFV file.
using Guid = std::array<uint8_t, 16>;

/// From the groups of the text form; `tail` is the last two.
constexpr Guid MakeGuid(uint32_t first, uint16_t second, uint16_t third, uint64_t tail)
{
    const uint64_t head = uint64_t{third} << 48 | uint64_t{second} << 32 | first;
    Guid guid{};
    for (int i = 0; i < 8; ++i) {
        guid[i] = static_cast<uint8_t>(head >> 8 * i);
        guid[15 - i] = static_cast<uint8_t>(tail >> 8 * i);
    }
    return guid;
}

inline bool StartsWithGuid(ByteSpan bytes, const Guid& guid)
{
    return bytes.size() >= guid.size() && std::equal(guid.begin(), guid.end(), bytes.begin());
}

/// The size of an object follows its GUID, and counts from the object's first byte.
constexpr size_t kObjectSizeOffset = sizeof(Guid);

// The objects by which the two formats are recognised.
constexpr Guid kAsfFileProperties = MakeGuid(0x8CABDCA1, 0xA947, 0x11CF, 0x8EE4'00C00C205365);
constexpr Guid kIfvFileObject = MakeGuid(0xABD3D211, 0xA9BA, 0x11CF, 0x8EE6'00C00C205365);

} // namespace Tovra::Vexil
