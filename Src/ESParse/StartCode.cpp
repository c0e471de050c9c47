#include "ESParse/StartCode.h"

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <immintrin.h>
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
constexpr size_t kStride = 128;

/// The lanes at which a start code begins, as bits. It reads two bytes beyond the lanes.
unsigned StartCodeLanes(const uint8_t* data)
{
    const auto load = [data](int offset) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + offset)); };
    const __m128i mismatch = _mm_or_si128(_mm_or_si128(load(0), load(1)), _mm_xor_si128(load(2), _mm_set1_epi8(1)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(mismatch, _mm_setzero_si128())));
}

// A start code holds either 00 00 or 00 01 at an odd distance from any position before it, and coded data hardly ever
// does. These two move on by whole strides for as long as there is no such pair, and so no start code.

constexpr auto kPairMask = static_cast<short>(0xFEFF);

size_t SkipStridesSse2(const uint8_t* data, size_t pos, size_t size)
{
    for (; pos + kStride + 2 <= size; pos += kStride) {
        __m128i pairs = _mm_setzero_si128();
        for (size_t i = 1; i < kStride; i += sizeof pairs) {
            const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos + i));
            pairs = _mm_or_si128(pairs,
                                 _mm_cmpeq_epi16(_mm_and_si128(words, _mm_set1_epi16(kPairMask)), _mm_setzero_si128()));
        }
        if (_mm_movemask_epi8(pairs) != 0)
            break;
    }
    return pos;
}

__attribute__((target("avx2"))) size_t SkipStridesAvx2(const uint8_t* data, size_t pos, size_t size)
{
    for (; pos + kStride + 2 <= size; pos += kStride) {
        __m256i least = _mm256_set1_epi16(1);
        for (size_t i = 1; i < kStride; i += sizeof least) {
            const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos + i));
            least = _mm256_min_epu16(least, _mm256_and_si256(words, _mm256_set1_epi16(kPairMask)));
        }
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(least, _mm256_setzero_si256())) != 0)
            break;
    }
    return pos;
}

/// Moves to the first start code, or to where too few bytes remain for a vector.
size_t SkipByVectors(ByteSpan bytes, size_t pos)
{
    const auto skipStrides = __builtin_cpu_supports("avx2") ? SkipStridesAvx2 : SkipStridesSse2;
    const uint8_t* data = bytes.data();
    while (pos + kLanes + 2 <= bytes.size()) {
        pos = skipStrides(data, pos, bytes.size());
        for (const size_t end = std::min(pos + kStride + 2, bytes.size()); pos + kLanes + 2 <= end; pos += kLanes) {
            if (const unsigned found = StartCodeLanes(data + pos))
                return pos + std::countr_zero(found);
        }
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
    for (size_t pos = 0; pos < escaped.size() && length < out.size();) {
        if (zeros == 0) {
            // Up to the next zero byte nothing can be an emulation byte.
            const size_t room = std::min(escaped.size() - pos, out.size() - length);
            const auto* zero = static_cast<const uint8_t*>(std::memchr(&escaped[pos], 0, room));
            const size_t run = zero ? static_cast<size_t>(zero - &escaped[pos]) : room;
            std::memcpy(&out[length], &escaped[pos], run);
            length += run;
            pos += run;
            if (!zero)
                break;
        }
        const uint8_t byte = escaped[pos++];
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
