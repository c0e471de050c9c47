#pragma once

#include "Tools/ByteReader.h"
#include "VexilIVS.h"

#include <concepts>
#include <span>

namespace Tovra::Vexil {

/// Reads little-endian fields, each as wide as its type, up to the first that does not fit. That field and all later
/// ones keep their values, so a narrow field never picks up the remains of a wider one and one test serves a whole run.
class CIVSFieldReader {
public:
    explicit CIVSFieldReader(ByteSpan bytes) : m_reader(bytes) {}

    /// False once anything did not fit.
    bool Ok() const { return m_ok; }
    ByteSpan Rest() const { return m_reader.Rest(); }

    /// The next `count` bytes; none when they are not all there.
    ByteSpan Take(size_t count)
    {
        const auto bytes = m_ok ? m_reader.TakeSpan(count) : std::nullopt;
        m_ok = bytes.has_value();
        return bytes.value_or(ByteSpan{});
    }

    CIVSFieldReader& Skip(size_t count)
    {
        Take(count);
        return *this;
    }

    /// Integers, points, rectangles, and arrays or spans of them.
    template <class... Fields>
    CIVSFieldReader& Read(Fields&&... fields)
    {
        (ReadField(fields), ...);
        return *this;
    }

    template <std::integral T>
    T Get()
    {
        T value = 0;
        ReadField(value);
        return value;
    }

private:
    template <std::integral T>
    void ReadField(T& value)
    {
        if (const ByteSpan bytes = Take(sizeof value); m_ok)
            value = LoadUnaligned<T>(bytes.data());
    }

    template <class T>
    void ReadField(std::span<T> entries)
    {
        for (T& entry : entries)
            ReadField(entry);
    }

    template <class T, size_t Count>
    void ReadField(T (&entries)[Count])
    {
        ReadField(std::span<T>(entries));
    }

    void ReadField(IVSPoint& point) { Read(point.x, point.y); }
    void ReadField(IVSRect& rect) { Read(rect.x, rect.y, rect.xSize, rect.ySize); }

    CByteReader m_reader;
    bool m_ok = true;
};

} // namespace Tovra::Vexil
