/*
 * Computes CRC-32 sixteen bytes at a time from tables built at compile time, and folds buffers
 * into one 32-bit value. Crc32 takes whole slices through CrcOfWord and finishes byte by byte,
 * carrying one running value through both loops. Sum32 and Xor32 differ only in the operation they
 * hand to FoldWords.
 */
#include "Tools/Checksum.h"

#include "Tools/ByteOrder.h"

#include <array>
#include <functional>

namespace Tovra::Vexil {
namespace {

constexpr uint32_t kCrcPolynomial = 0xEDB88320;
constexpr size_t kCrcSlices = 16;

// Table n holds the CRC of a byte that n zero bytes follow, so the bytes of a slice are looked up independently.
constexpr auto kCrcTables = [] {
    std::array<std::array<uint32_t, 256>, kCrcSlices> tables{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte;
        // The value carries over between tables: eight more shifts add one more zero byte, so each
        // table continues the one before.
        for (auto& table : tables) {
            for (int bit = 0; bit < 8; ++bit)
                crc = crc >> 1 ^ (crc & 1 ? kCrcPolynomial : 0);
            table[byte] = crc;
        }
    }
    return tables;
}();

uint32_t CrcOfWord(uint32_t word, size_t bytesAfter)
{
    return kCrcTables[bytesAfter + 3][word & 0xFF] ^ kCrcTables[bytesAfter + 2][word >> 8 & 0xFF] ^
           kCrcTables[bytesAfter + 1][word >> 16 & 0xFF] ^ kCrcTables[bytesAfter][word >> 24];
}

template <class Operation>
uint32_t FoldWords(ByteSpan bytes, Operation fold)
{
    const size_t whole = bytes.size() / 4 * 4;
    uint32_t result = 0;
    for (size_t i = 0; i < whole; i += 4)
        result = fold(result, LoadLE32(bytes.data() + i));

    uint32_t tail = 0;
    for (size_t i = whole; i < bytes.size(); ++i)
        tail |= uint32_t{bytes[i]} << 8 * (i - whole);
    // For 6 bytes the tail holds bytes 4 and 5; for a multiple of 4 it is 0, which changes neither
    // a sum nor an exclusive or.
    return fold(result, tail);
}

} // namespace

uint32_t Crc32(ByteSpan bytes)
{
    uint32_t crc = 0xFFFFFFFF;
    for (; bytes.size() >= kCrcSlices; bytes = bytes.subspan(kCrcSlices)) {
        const uint8_t* slice = bytes.data();
        // The running value enters only the first word, which has 12 bytes after it and so uses
        // tables 12 to 15.
        crc = CrcOfWord(LoadLE32(slice + 12), 0) ^ CrcOfWord(LoadLE32(slice + 8), 4) ^
              CrcOfWord(LoadLE32(slice + 4), 8) ^ CrcOfWord(LoadLE32(slice) ^ crc, 12);
    }
    for (const uint8_t byte : bytes)
        crc = crc >> 8 ^ kCrcTables[0][(crc ^ byte) & 0xFF];
    return ~crc;
}

uint32_t Sum32(ByteSpan bytes)
{
    return FoldWords(bytes, std::plus<uint32_t>());
}

uint32_t Xor32(ByteSpan bytes)
{
    return FoldWords(bytes, std::bit_xor<uint32_t>());
}

} // namespace Tovra::Vexil
