#pragma once

#include "Records/FrameInfo.h"
#include "Tools/ByteOrder.h"

#include <bit>

namespace Tovra::Vexil {

/// Reads bits, most significant first. The data is followed by endless 1-bits, so every Exp-Golomb code ends; a loop
/// over other codes has to test Overran.
class BitReader {
public:
    BitReader() = default;
    explicit BitReader(ByteSpan bytes) : m_bytes(bytes) {}

    void Init(ByteSpan bytes) { *this = BitReader(bytes); }

    size_t GetSize() const { return m_bytes.size(); }
    uint64_t GetBitPos() const { return m_bitPos; }
    /// Whether bits beyond the data were consumed.
    bool Overran() const { return m_bitPos > GetSize() * 8; }

    /// `count` is 0 to 32.
    uint32_t PeekBits(int count) const
    {
        return static_cast<uint32_t>((Window() << m_bitPos % 8) >> 32 >> (32 - count));
    }
    void SkipBits(uint64_t count) { m_bitPos += count; }
    void ByteAlign() { m_bitPos = (m_bitPos + 7) / 8 * 8; }

    uint32_t ReadBits(int count)
    {
        const uint32_t bits = PeekBits(count);
        SkipBits(count);
        return bits;
    }

    uint32_t ReadBit() { return ReadBits(1); }

    /// ue(v) of H.264 9.1. A code too long for 32 bits gives the largest value.
    uint32_t ReadUE()
    {
        const int zeros = std::countl_zero(PeekBits(32));
        SkipBits(zeros + 1);
        return zeros == 32 ? UINT32_MAX : (1U << zeros) - 1 + ReadBits(zeros);
    }

    /// se(v) of H.264 9.1.1.
    int32_t ReadSE()
    {
        const int64_t code = ReadUE();
        return static_cast<int32_t>(code % 2 != 0 ? (code + 1) / 2 : -(code / 2));
    }

private:
    uint64_t Window() const
    {
        const uint64_t first = m_bitPos / 8;
        if (first + 8 <= m_bytes.size())
            return LoadBE64(&m_bytes[first]);
        uint64_t window = 0;
        for (uint64_t i = first; i < first + 8; ++i)
            window = window << 8 | (i < m_bytes.size() ? m_bytes[i] : 0xFF);
        return window;
    }

    ByteSpan m_bytes;
    uint64_t m_bitPos = 0;
};

} // namespace Tovra::Vexil
