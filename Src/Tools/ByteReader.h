#pragma once

#include "Records/FrameInfo.h"
#include "Tools/ByteOrder.h"

#include <optional>

namespace Tovra::Vexil {

/// A cursor that cannot leave its bytes. A read that does not fit changes neither the position nor its output.
class CByteReader {
public:
    CByteReader() = default;
    explicit CByteReader(ByteSpan bytes) : m_bytes(bytes) {}

    size_t Position() const { return m_position; }
    size_t Remaining() const { return m_bytes.size() - m_position; }
    ByteSpan Rest() const { return m_bytes.subspan(m_position); }

    /// The next `count` bytes, or null.
    [[nodiscard]] const uint8_t* Take(uint64_t count)
    {
        const uint8_t* bytes = m_bytes.data() + m_position;
        return Skip(count) ? bytes : nullptr;
    }

    [[nodiscard]] bool Skip(uint64_t count)
    {
        if (count > Remaining())
            return false;
        m_position += count;
        return true;
    }

    [[nodiscard]] std::optional<ByteSpan> TakeSpan(uint64_t count)
    {
        const ByteSpan rest = Rest();
        return Skip(count) ? std::optional(rest.first(count)) : std::nullopt;
    }

    /// A narrower reader over the next `count` bytes, for a nested structure.
    [[nodiscard]] std::optional<CByteReader> TakeReader(uint64_t count)
    {
        const auto bytes = TakeSpan(count);
        return bytes ? std::optional(CByteReader(*bytes)) : std::nullopt;
    }

    // Little-endian, for fields that count as 0 when they are missing.
    uint8_t GetUInt8() { return Get<uint8_t, 1, LoadUnaligned<uint8_t>>(); }
    uint16_t GetUInt16() { return Get<uint16_t, 2, LoadLE16>(); }
    uint32_t GetUInt24() { return Get<uint32_t, 3, LoadLE24>(); }

    // Little-endian.
    [[nodiscard]] bool ReadUInt8(uint8_t& out) { return Read<1, LoadUnaligned<uint8_t>>(out); }
    [[nodiscard]] bool ReadUInt16(uint16_t& out) { return Read<2, LoadLE16>(out); }
    [[nodiscard]] bool ReadInt16(int16_t& out) { return Read<2, LoadUnaligned<int16_t>>(out); }
    [[nodiscard]] bool ReadUInt32(uint32_t& out) { return Read<4, LoadLE32>(out); }

    // Big-endian.
    [[nodiscard]] bool ReadBE16(uint16_t& out) { return Read<2, LoadBE16>(out); }
    [[nodiscard]] bool ReadBE32(uint32_t& out) { return Read<4, LoadBE32>(out); }

private:
    template <size_t Size, auto Load, class T>
    bool Read(T& out)
    {
        if (Size > Remaining())
            return false;
        out = Load(m_bytes.data() + m_position);
        m_position += Size;
        return true;
    }

    template <class T, size_t Size, auto Load>
    T Get()
    {
        T value = 0;
        Read<Size, Load>(value);
        return value;
    }

    ByteSpan m_bytes;
    size_t m_position = 0;
};

} // namespace Tovra::Vexil
