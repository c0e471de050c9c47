#pragma once

#include "Records/FrameInfo.h"
#include "Tools/ByteOrder.h"

#include <algorithm>
#include <bit>
#include <string_view>

namespace Tovra::Vexil {

/// A word is four bytes as LoadBE32 reads them.
constexpr int kWordSize = 4;

inline std::string_view AsText(ByteSpan bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline bool IsPrintable(ByteSpan text)
{
    return std::ranges::all_of(text, [](uint8_t letter) { return letter >= ' ' && letter <= '~'; });
}

/// 0 when the bytes are too few.
inline uint32_t FirstWord(ByteSpan bytes)
{
    return bytes.size() >= kWordSize ? LoadBE32(bytes.data()) : 0;
}

// The searches give the index of the first match, or `bytes.size()`, which is what CLogicData::Find asks for.

inline size_t FindByte(ByteSpan bytes, uint8_t byte, size_t from = 0)
{
    return std::min(AsText(bytes).find(static_cast<char>(byte), from), bytes.size());
}

inline size_t FindText(ByteSpan bytes, std::string_view text)
{
    return std::min(AsText(bytes).find(text), bytes.size());
}

/// Eight bytes at a time.
inline size_t FindNonZero(ByteSpan bytes, size_t from = 0)
{
    constexpr size_t kStride = sizeof(uint64_t);
    for (; from + kStride <= bytes.size(); from += kStride) {
        if (const uint64_t word = LoadLE64(&bytes[from]); word != 0)
            return from + static_cast<size_t>(std::countr_zero(word)) / 8;
    }
    while (from < bytes.size() && bytes[from] == 0)
        ++from;
    return from;
}

template <class Test>
size_t FindWordIf(ByteSpan bytes, Test test, size_t from = 0)
{
    for (size_t pos = from; pos + kWordSize <= bytes.size(); ++pos) {
        if (test(LoadBE32(&bytes[pos])))
            return pos;
    }
    return bytes.size();
}

inline size_t FindWord(ByteSpan bytes, uint32_t word, size_t from = 0)
{
    return FindWordIf(
        bytes, [word](uint32_t candidate) { return candidate == word; }, from);
}

} // namespace Tovra::Vexil
