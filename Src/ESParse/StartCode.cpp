#include "ESParse/StartCode.h"

#include <algorithm>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Tovra::Vexil {

namespace {

constexpr uint8_t kEmulationByte = 3;

/// The third byte of a candidate rules out three positions at once, unless it is zero.
size_t FindBySteps(ByteSpan bytes, size_t pos)
{
    const uint8_t* data = bytes.data();
    while (pos + kStartCodeSize <= bytes.size()) {
        const uint8_t third = data[pos + 2];
        if (third == 1 && data[pos] == 0 && data[pos + 1] == 0)
            return pos;
        pos += third == 0 ? 1 : kStartCodeSize;
    }
    return bytes.size();
}

#ifdef __SSE2__

constexpr size_t kLanes = sizeof(__m128i);

/// Zero in each lane at which a start code begins. It reads two bytes beyond the lanes.
inline __m128i Mismatch(const uint8_t* data)
{
    const auto load = [data](int offset) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + offset)); };
    return _mm_or_si128(_mm_or_si128(load(0), load(1)), _mm_xor_si128(load(2), _mm_set1_epi8(1)));
}

inline unsigned ZeroLanes(__m128i lanes)
{
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(lanes, _mm_setzero_si128())));
}

/// Moves to the first start code, or to where too few bytes remain for a vector.
size_t SkipByVectors(ByteSpan bytes, size_t pos)
{
    const uint8_t* data = bytes.data();
    for (; pos + 4 * kLanes + 2 <= bytes.size(); pos += 4 * kLanes) {
        const __m128i low = _mm_min_epu8(Mismatch(data + pos), Mismatch(data + pos + kLanes));
        const __m128i high = _mm_min_epu8(Mismatch(data + pos + 2 * kLanes), Mismatch(data + pos + 3 * kLanes));
        if (ZeroLanes(_mm_min_epu8(low, high)) != 0)
            break;
    }
    for (; pos + kLanes + 2 <= bytes.size(); pos += kLanes) {
        if (const unsigned found = ZeroLanes(Mismatch(data + pos)))
            return pos + std::countr_zero(found);
    }
    return pos;
}

#endif

} // namespace

size_t FindStartCode(ByteSpan bytes, size_t from)
{
    if (from >= bytes.size())
        return bytes.size();
#ifdef __SSE2__
    from = SkipByVectors(bytes, from);
#endif
    return FindBySteps(bytes, from);
}

ByteSpan RemoveEmulationBytes(ByteSpan escaped, std::span<uint8_t> out)
{
    size_t length = 0;
    int zeros = 0;
    for (const uint8_t byte : escaped) {
        if (length == out.size())
            break;
        if (zeros < 2 || byte != kEmulationByte)
            out[length++] = byte;
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return out.first(length);
}

ByteSpan ESUnit::Payload(size_t limit) const
{
    const ByteSpan front = rest.first(std::min(limit, rest.size()));
    return front.first(FindStartCode(front));
}

} // namespace Tovra::Vexil
