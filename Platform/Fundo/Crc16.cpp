/*
 * Computes a 16-bit CRC bit by bit without a table; long input may come in pieces, each call
 * continuing from the previous result.
 */
#include "Fundo/Crc16.h"

namespace Tovra::Utils {

uint16_t crc16(uint16_t crc, const uint8_t* data, size_t length)
{
    constexpr uint16_t kPolynomial = 0x1021;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>(crc << 1 ^ (crc & 0x8000 ? kPolynomial : 0));
    }
    return crc;
}

} // namespace Tovra::Utils
