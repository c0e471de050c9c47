#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tovra::Vexil {

/// Zeroes a record of a few hundred bytes, as the parse does several times for every frame. Compilers turn `Record{}`
/// of that size into `rep stos`, which takes longer to start on many processors than the vector stores that copies of
/// a small zero block become.
template <class Record>
void ZeroRecord(Record& record)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    struct Piece {
        uint8_t bytes[128];
    };
    static constexpr Piece kZero{};

    auto* out = reinterpret_cast<uint8_t*>(&record);
    size_t done = 0;
    for (; done + sizeof(Piece) <= sizeof(Record); done += sizeof(Piece))
        std::memcpy(out + done, &kZero, sizeof(Piece));
    std::memcpy(out + done, &kZero, sizeof(Record) - done);
}

} // namespace Tovra::Vexil
