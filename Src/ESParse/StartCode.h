#pragma once

#include "Records/FrameInfo.h"

#include <iterator>

namespace Tovra::Vexil {

/// The length of 00 00 01.
constexpr size_t kStartCodeSize = 3;
/// 00 00 00 01, as LoadBE32 reads it.
constexpr uint32_t kLongStartCode = 1;

/// 00 00 01 and the byte behind it, as LoadBE32 reads them.
constexpr uint32_t StartCodeWord(uint8_t code)
{
    return 0x100U | code;
}

/// The index of the first 00 00 01 at or after `from`, or `bytes.size()` when there is none.
size_t FindStartCode(ByteSpan bytes, size_t from = 0);

/// Copies `escaped` without the 03 of every 00 00 03 (H.264 7.4.1) until `out` is full, and gives what it wrote.
ByteSpan RemoveEmulationBytes(ByteSpan escaped, std::span<uint8_t> out);

/// What stands behind one start code.
struct ESUnit {
    size_t pos;    ///< Of the 00 00 01.
    uint8_t code;  ///< The byte after it: a NAL header or an MPEG start code value.
    ByteSpan rest; ///< From behind `code` to the end of all the data.

    /// At most `limit` bytes of `rest`, up to the next start code. It looks no further than that.
    ByteSpan Payload(size_t limit = SIZE_MAX) const;
};

/// The units of some data, for a range-based `for`. It scans only when it is advanced, so a loop that stops at a slice
/// never touches the slice's data. A start code with nothing behind it is not a unit.
class ESUnits {
public:
    explicit ESUnits(ByteSpan data) : m_data(data), m_pos(FindStartCode(data)) {}

    ESUnits begin() const { return *this; }
    std::default_sentinel_t end() const { return {}; }

    ESUnit operator*() const { return {m_pos, m_data[CodePos()], m_data.subspan(CodePos() + 1)}; }
    void operator++() { m_pos = FindStartCode(m_data, CodePos()); }
    bool operator==(std::default_sentinel_t) const { return CodePos() >= m_data.size(); }

private:
    size_t CodePos() const { return m_pos + kStartCodeSize; }

    ByteSpan m_data;
    size_t m_pos;
};

/// Whether `test` holds for a unit of the data.
template <class Test>
bool AnyUnit(ByteSpan data, Test test)
{
    for (const ESUnit unit : ESUnits(data)) {
        if (test(unit))
            return true;
    }
    return false;
}

} // namespace Tovra::Vexil
