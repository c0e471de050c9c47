#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Tovra::Vexil {
namespace ZeroRecordDetail {

struct Piece {
    uint64_t words[2];
};
constexpr size_t kPieceSize = sizeof(Piece);

template <size_t... kPiece>
[[gnu::always_inline]] inline void ZeroPieces(uint8_t* out, std::index_sequence<kPiece...> /*pieces*/)
{
    constexpr Piece kZero{};
    (std::memcpy(out + kPiece * kPieceSize, &kZero, kPieceSize), ...);
}

} // namespace ZeroRecordDetail

/// Zeroes a record of a few hundred bytes, as the parse does several times for every frame. Compilers turn `Record{}`
/// of that size, or a loop of stores, into `rep stos`, which takes longer to start on many processors than a row of
/// vector stores. The stores are therefore spelled out, one for each 16 bytes.
template <class Record>
void ZeroRecord(Record& record)
{
    using ZeroRecordDetail::kPieceSize;
    static_assert(std::is_trivially_copyable_v<Record> && sizeof(Record) >= kPieceSize);
    auto* out = reinterpret_cast<uint8_t*>(&record);
    ZeroRecordDetail::ZeroPieces(out, std::make_index_sequence<sizeof(Record) / kPieceSize>());
    if constexpr (sizeof(Record) % kPieceSize != 0) {
        constexpr ZeroRecordDetail::Piece kZero{};
        std::memcpy(out + sizeof(Record) - kPieceSize, &kZero, kPieceSize);
    }
}

} // namespace Tovra::Vexil
