#pragma once

#include "Tools/ByteOrder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace Tovra::Vexil {

/// The windows from `first` to `last`, both included, as a big-endian load reads four bytes.
struct WordRange {
    uint32_t first;
    uint32_t last;

    constexpr bool Has(uint32_t window) const { return window >= first && window <= last; }
};

/// The first two bytes of some words, and a search for them.
class CLeadPairs {
public:
    constexpr explicit CLeadPairs(std::initializer_list<std::span<const WordRange>> lists)
    {
        for (const std::span<const WordRange> list : lists) {
            for (const WordRange& words : list) {
                for (uint32_t pair = words.first >> 16; pair <= words.last >> 16; ++pair)
                    m_isLead[Index(pair >> 8, pair & 0xFF)] = 1;
            }
        }
    }

    constexpr bool Has(uint8_t first, uint8_t second) const { return m_isLead[Index(first, second)] != 0; }
    bool IsLeadAt(const uint8_t* bytes) const { return m_isLead[LoadLE16(bytes)] != 0; }
    /// The first of the positions [from, end) whose two bytes are a lead pair, or `end`. Reads up to `end` + 1.
    size_t Find(const uint8_t* bytes, size_t from, size_t end) const;

private:
    /// As a little-endian load reads the two bytes, so that the scan need not swap them.
    static constexpr size_t Index(uint32_t first, uint32_t second) { return second << 8 | first; }

    std::array<uint8_t, UINT16_MAX + 1> m_isLead{};
};

} // namespace Tovra::Vexil
