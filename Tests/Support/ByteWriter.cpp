/*
 * Appends text, numbers and runs of bytes to one growing vector, and offers free helpers that
 * join, cut, patch and generate byte vectors. The writer's methods return the writer itself, so
 * calls chain; helpers that build on it return through its conversion to Bytes.
 */
#include "Support/ByteWriter.h"

#include <algorithm>
#include <random>

namespace Tovra::Vexil::Testing {

ByteWriter& ByteWriter::Text(std::string_view text)
{
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    return *this;
}

ByteWriter& ByteWriter::Append(std::span<const uint8_t> bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteWriter& ByteWriter::Append(std::initializer_list<uint8_t> bytes)
{
    return Append(std::span(bytes.begin(), bytes.size()));
}

ByteWriter& ByteWriter::Fill(size_t count, uint8_t value)
{
    return PadTo(m_bytes.size() + count, value);
}

ByteWriter& ByteWriter::PadTo(size_t size, uint8_t value)
{
    // The max keeps resize from cutting: with 10 bytes held, a size of 4 changes nothing and a
    // size of 16 adds 6.
    m_bytes.resize(std::max(size, m_bytes.size()), value);
    return *this;
}

ByteWriter& ByteWriter::LE(uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        m_bytes.push_back(static_cast<uint8_t>(value >> 8 * i));
    return *this;
}

ByteWriter& ByteWriter::BE(uint64_t value, int size)
{
    for (int i = size - 1; i >= 0; --i)
        m_bytes.push_back(static_cast<uint8_t>(value >> 8 * i));
    return *this;
}

Bytes Text(std::string_view text)
{
    return ByteWriter().Text(text);
}

Bytes Copy(std::span<const uint8_t> bytes)
{
    return {bytes.begin(), bytes.end()};
}

Bytes Concat(const std::vector<Bytes>& parts)
{
    ByteWriter all;
    for (const Bytes& part : parts)
        all.Append(part);
    return all;
}

Bytes Repeat(const Bytes& part, size_t count)
{
    return Concat(std::vector(count, part));
}

Bytes Overwritten(Bytes bytes, size_t pos, const Bytes& patch)
{
    // at() throws for a pos at or past the end. The patch has to fit between pos and the end, as
    // the copy does not grow the vector.
    std::ranges::copy(patch, &bytes.at(pos));
    return bytes;
}

Bytes Slice(const Bytes& bytes, size_t from, size_t length)
{
    // Clamping first keeps the later subtraction from wrapping: of 10 bytes, from 8 with length 5
    // gives 2, and from 12 gives none.
    from = std::min(from, bytes.size());
    const uint8_t* first = bytes.data() + from;
    return {first, first + std::min(length, bytes.size() - from)};
}

Bytes RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 generator(seed);
    Bytes bytes(count);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(generator());
    return bytes;
}

} // namespace Tovra::Vexil::Testing
