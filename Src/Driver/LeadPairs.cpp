/*
 * Finds the first position in a range whose two bytes form a lead pair, either by table lookups
 * or, where the processor has AVX2, 32 positions at a time. The vector path only narrows down the
 * candidates; IsLeadAt decides in both, so they return the same position. Both look at the byte
 * after a position, so the byte at `end` must be readable.
 */
#include "Driver/LeadPairs.h"

#include <bit>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace Tovra::Vexil {
namespace {

/// Most positions hold no lead pair, so eight are looked up at a time, with one branch for them all.
size_t FindByLookups(const CLeadPairs& pairs, const uint8_t* bytes, size_t from, size_t end)
{
    constexpr size_t kStride = 8;
    for (; from + kStride <= end; from += kStride) {
        bool any = false;
        for (size_t i = 0; i < kStride; ++i)
            any |= pairs.IsLeadAt(&bytes[from + i]);
        if (any)
            break;
    }
    // Finds the exact position within the block that stopped the loop above, or walks the last
    // positions, fewer than eight. Without a hit the result is `end`.
    while (from < end && !pairs.IsLeadAt(&bytes[from]))
        ++from;
    return from;
}

#ifdef __SSE2__

constexpr size_t kLanes = sizeof(__m256i);

/// The nibble tables, each in both halves of a vector.
struct VectorTables {
    __m256i firstLow[2], firstHigh[2], secondLow[2], secondHigh[2];
};

__attribute__((target("avx2"))) __m256i Broadcast(const CLeadPairs::NibbleTables::Table& table)
{
    // The byte shuffle looks up within each 128-bit half separately, so both halves need the 16
    // entries.
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

/// The lanes whose pair may be a lead pair, as bits.
__attribute__((target("avx2"), always_inline)) inline uint32_t CandidateLanes(const VectorTables& tables,
                                                                              const uint8_t* bytes)
{
    const __m256i low = _mm256_set1_epi8(0xF);
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 1));
    const __m256i firstLow = _mm256_and_si256(first, low);
    // There is no shift for single bytes, so bits of the neighbour come in and the mask removes
    // them: 0x12B5 becomes 0x012B, whose low byte gives 0xB.
    const __m256i firstHigh = _mm256_and_si256(_mm256_srli_epi16(first, 4), low);
    const __m256i secondLow = _mm256_and_si256(second, low);
    const __m256i secondHigh = _mm256_and_si256(_mm256_srli_epi16(second, 4), low);
    __m256i buckets = _mm256_setzero_si256();
    for (int half = 0; half < 2; ++half) {
        // Each table entry is a set of eight buckets, and a pair stays a candidate if one bucket
        // survives all four nibble lookups. Nibbles mix within a bucket: one holding the first
        // bytes 0x12 and 0x21 also admits 0x11.
        const __m256i firstBuckets = _mm256_and_si256(_mm256_shuffle_epi8(tables.firstLow[half], firstLow),
                                                      _mm256_shuffle_epi8(tables.firstHigh[half], firstHigh));
        const __m256i secondBuckets = _mm256_and_si256(_mm256_shuffle_epi8(tables.secondLow[half], secondLow),
                                                       _mm256_shuffle_epi8(tables.secondHigh[half], secondHigh));
        buckets = _mm256_or_si256(buckets, _mm256_and_si256(firstBuckets, secondBuckets));
    }
    // The comparison marks lanes without a bucket, hence the inversion.
    return ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(buckets, _mm256_setzero_si256())));
}

__attribute__((target("avx2"))) size_t FindByVectors(const CLeadPairs& pairs, const uint8_t* bytes, size_t from,
                                                     size_t end)
{
    // Runs of lead pairs cost no setting up.
    if (from < end && pairs.IsLeadAt(&bytes[from]))
        return from;
    const CLeadPairs::NibbleTables& nibbles = pairs.Nibbles();
    VectorTables tables;
    for (int half = 0; half < 2; ++half) {
        tables.firstLow[half] = Broadcast(nibbles.firstLow[half]);
        tables.firstHigh[half] = Broadcast(nibbles.firstHigh[half]);
        tables.secondLow[half] = Broadcast(nibbles.secondLow[half]);
        tables.secondHigh[half] = Broadcast(nibbles.secondHigh[half]);
    }
    for (; from + kLanes <= end; from += kLanes) {
        // Bit 0 is the lowest address, so candidates come in stream order: lanes 0b10100 test from
        // + 2, then from + 4.
        for (uint32_t lanes = CandidateLanes(tables, bytes + from); lanes != 0; lanes &= lanes - 1) {
            const size_t pos = from + static_cast<size_t>(std::countr_zero(lanes));
            if (pairs.IsLeadAt(&bytes[pos]))
                return pos;
        }
    }
    return FindByLookups(pairs, bytes, from, end);
}

#endif

} // namespace

size_t CLeadPairs::Find(const uint8_t* bytes, size_t from, size_t end) const
{
#ifdef __SSE2__
    // Asked once per process. The AVX2 functions are compiled through their target attribute, so
    // they must not run without this check.
    static const bool hasVectors = __builtin_cpu_supports("avx2");
    if (hasVectors)
        return FindByVectors(*this, bytes, from, end);
#endif
    return FindByLookups(*this, bytes, from, end);
}

} // namespace Tovra::Vexil
