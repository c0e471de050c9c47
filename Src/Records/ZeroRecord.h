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

/// One store for each 16 bytes, the last one overlapping the one before it.
template <size_t kSize>
[[gnu::always_inline]] inline void ZeroBytes(uint8_t* out)
{
    static_assert(kSize >= kPieceSize);
    ZeroPieces(out, std::make_index_sequence<kSize / kPieceSize>());
    if constexpr (kSize % kPieceSize != 0) {
        constexpr Piece kZero{};
        std::memcpy(out + kSize - kPieceSize, &kZero, kPieceSize);
    }
}

[[gnu::always_inline]] inline uint64_t OrPiece(const uint8_t* bytes)
{
    Piece piece;
    std::memcpy(&piece, bytes, kPieceSize);
    return piece.words[0] | piece.words[1];
}

template <size_t... kPiece>
[[gnu::always_inline]] inline uint64_t OrPieces(const uint8_t* bytes, std::index_sequence<kPiece...> /*pieces*/)
{
    return (OrPiece(bytes + kPiece * kPieceSize) | ...);
}

} // namespace ZeroRecordDetail

/// Zeroes a record of a few hundred bytes, as the parse does several times for every frame. Compilers turn `Record{}`
/// of that size, or a loop of stores, into `rep stos`, which takes longer to start on many processors than a row of
/// vector stores. The stores are therefore spelled out, one for each 16 bytes.
template <class Record>
void ZeroRecord(Record& record)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    ZeroRecordDetail::ZeroBytes<sizeof(Record)>(reinterpret_cast<uint8_t*>(&record));
}

/// Zeroes bytes `kBegin` to `kEnd` of a record in the same way.
template <size_t kBegin, size_t kEnd, class Record>
void ZeroRecordSpan(Record& record)
{
    static_assert(std::is_trivially_copyable_v<Record> && kBegin < kEnd && kEnd <= sizeof(Record));
    ZeroRecordDetail::ZeroBytes<kEnd - kBegin>(reinterpret_cast<uint8_t*>(&record) + kBegin);
}

/// Whether every byte of such a record is 0. Where a record is used again, testing it costs less than zeroing it:
/// the loads run beside one another, while the stores queue. Tried and slower here: vector loads, and one test for
/// each piece.
template <class Record>
bool IsZeroRecord(const Record& record)
{
    using ZeroRecordDetail::kPieceSize;
    static_assert(std::is_trivially_copyable_v<Record> && sizeof(Record) >= kPieceSize);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    uint64_t any = ZeroRecordDetail::OrPieces(bytes, std::make_index_sequence<sizeof(Record) / kPieceSize>());
    if constexpr (sizeof(Record) % kPieceSize != 0)
        any |= ZeroRecordDetail::OrPiece(bytes + sizeof(Record) - kPieceSize);
    return any == 0;
}

} // namespace Tovra::Vexil
