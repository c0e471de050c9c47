/*
 * Declares a chainable builder of byte vectors, whose fixed-width calls go through one private
 * loop per byte order, and free functions that work on finished vectors.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Tovra::Vexil::Testing {

using Bytes = std::vector<uint8_t>;

/// Builds test input field by field: `Bytes head = ByteWriter().Text("RIFF").LE32(size);`
class ByteWriter {
public:
    // One byte has no order, so LE serves here as well. Higher bits are dropped without an error:
    // U8(0x1FF) writes 0xFF.
    ByteWriter& U8(uint64_t value) { return LE(value, 1); }
    ByteWriter& LE16(uint64_t value) { return LE(value, 2); }
    ByteWriter& LE24(uint64_t value) { return LE(value, 3); }
    ByteWriter& LE32(uint64_t value) { return LE(value, 4); }
    ByteWriter& LE64(uint64_t value) { return LE(value, 8); }
    ByteWriter& BE16(uint64_t value) { return BE(value, 2); }
    ByteWriter& BE24(uint64_t value) { return BE(value, 3); }
    ByteWriter& BE32(uint64_t value) { return BE(value, 4); }
    ByteWriter& BE64(uint64_t value) { return BE(value, 8); }
    ByteWriter& Text(std::string_view text);
    ByteWriter& Append(std::span<const uint8_t> bytes);
    ByteWriter& Append(std::initializer_list<uint8_t> bytes);
    ByteWriter& Fill(size_t count, uint8_t value = 0);
    /// Fills up to `size` bytes in all.
    ByteWriter& PadTo(size_t size, uint8_t value = 0);

    size_t Size() const { return m_bytes.size(); }
    const Bytes& Get() const { return m_bytes; }
    // Implicit, so a chain can initialise a Bytes directly. It copies, so the result outlives a
    // temporary writer.
    operator Bytes() const { return m_bytes; }

private:
    // Writes the low `size` bytes, lowest first: 0x1234 in two bytes becomes 34 12. The size must
    // not exceed 8, as a 64-bit shift is undefined from 64 on.
    ByteWriter& LE(uint64_t value, int size);
    ByteWriter& BE(uint64_t value, int size);

    Bytes m_bytes;
};

Bytes Text(std::string_view text);
Bytes Copy(std::span<const uint8_t> bytes);
Bytes Concat(const std::vector<Bytes>& parts);
Bytes Repeat(const Bytes& part, size_t count);
Bytes Overwritten(Bytes bytes, size_t pos, const Bytes& patch);
Bytes Slice(const Bytes& bytes, size_t from, size_t length = SIZE_MAX);
/// The same bytes for the same seed.
Bytes RandomBytes(size_t count, unsigned seed = 1);

} // namespace Tovra::Vexil::Testing
