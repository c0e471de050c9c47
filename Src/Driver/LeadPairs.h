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

/// The first two bytes of some words, and a search for them that looks at many positions at once.
class CLeadPairs {
public:
    constexpr explicit CLeadPairs(std::initializer_list<std::span<const WordRange>> lists)
    {
        std::array<int, 256> pairsOf{};
        for (const std::span<const WordRange> list : lists) {
            for (const WordRange& words : list) {
                for (uint32_t pair = words.first >> 16; pair <= words.last >> 16; ++pair) {
                    uint8_t& isLead = m_isLead[Index(pair >> 8, pair & 0xFF)];
                    pairsOf[pair >> 8] += isLead == 0 ? 1 : 0;
                    isLead = 1;
                }
                AdmitAfterZeros(words);
            }
        }
        SortIntoBuckets(pairsOf);
    }

    constexpr bool Has(uint8_t first, uint8_t second) const { return m_isLead[Index(first, second)] != 0; }
    /// Whether the two bytes are a lead pair and, where they are two zeros, the third may follow them in a word. Video
    /// is full of zero pairs that begin no word, such as those that escape its start codes.
    bool IsLeadAt(const uint8_t* bytes) const
    {
        const uint16_t pair = LoadLE16(bytes);
        return m_isLead[pair] != 0 && (pair != 0 || m_isAfterZeros[bytes[2]] != 0);
    }
    /// The first of the positions [from, end) where IsLeadAt holds, or `end`. Reads up to `end` + 1.
    size_t Find(const uint8_t* bytes, size_t from, size_t end) const;

    /// What a vector can look up: of each nibble of the two bytes, the buckets that admit it, eight to a table. A pair
    /// whose four nibbles share a bucket may be a lead pair; the others are not.
    struct NibbleTables {
        using Table = std::array<uint8_t, 16>;
        std::array<Table, 2> firstLow, firstHigh, secondLow, secondHigh;
    };

    const NibbleTables& Nibbles() const { return m_nibbles; }

private:
    static constexpr int kBuckets = 16;
    /// The first bytes that begin the most pairs have a bucket each, so that their second bytes admit nothing more.
    static constexpr int kOwnBuckets = 3;

    /// As a little-endian load reads the two bytes, so that the scan need not swap them.
    static constexpr size_t Index(uint32_t first, uint32_t second) { return second << 8 | first; }

    /// The other first bytes share buckets by their high nibble.
    constexpr void SortIntoBuckets(const std::array<int, 256>& pairsOf)
    {
        std::array<int, 256> bucketOf{};
        for (int first = 0; first < 256; ++first)
            bucketOf[first] = kOwnBuckets + (first >> 4) % (kBuckets - kOwnBuckets);
        for (int own = 0; own < kOwnBuckets; ++own) {
            int most = -1;
            for (int first = 0; first < 256; ++first) {
                if (bucketOf[first] >= kOwnBuckets && (most < 0 || pairsOf[first] > pairsOf[most]))
                    most = first;
            }
            bucketOf[most] = own;
        }
        for (uint32_t first = 0; first < 256; ++first) {
            for (uint32_t second = 0; second < 256 && pairsOf[first] != 0; ++second) {
                if (Has(static_cast<uint8_t>(first), static_cast<uint8_t>(second))) {
                    Admit(m_nibbles.firstLow, first & 0xF, bucketOf[first]);
                    Admit(m_nibbles.firstHigh, first >> 4, bucketOf[first]);
                    Admit(m_nibbles.secondLow, second & 0xF, bucketOf[first]);
                    Admit(m_nibbles.secondHigh, second >> 4, bucketOf[first]);
                }
            }
        }
    }

    /// The third bytes of the words that begin with two zeros.
    constexpr void AdmitAfterZeros(const WordRange& words)
    {
        if (words.first >> 16 != 0)
            return;
        const uint32_t last = words.last >> 16 == 0 ? words.last >> 8 : 0xFF;
        for (uint32_t third = words.first >> 8; third <= last; ++third)
            m_isAfterZeros[third] = 1;
    }

    static constexpr void Admit(std::array<NibbleTables::Table, 2>& tables, uint32_t nibble, int bucket)
    {
        tables[bucket / 8][nibble] |= static_cast<uint8_t>(1 << bucket % 8);
    }

    std::array<uint8_t, UINT16_MAX + 1> m_isLead{};
    std::array<uint8_t, 256> m_isAfterZeros{};
    NibbleTables m_nibbles{};
};

} // namespace Tovra::Vexil
