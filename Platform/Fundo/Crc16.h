#pragma once

#include "Fundo/Export.h"

#include <cstddef>
#include <cstdint>

namespace Tovra::Utils {

/// The CRC with the polynomial 0x1021, most significant bit first and no final inversion, continued from `crc`.
/// From 0 that is CRC-16/XMODEM.
FUNDO_API uint16_t crc16(uint16_t crc, const uint8_t* data, size_t length);

} // namespace Tovra::Utils
