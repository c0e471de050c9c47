#pragma once

// Helpers for the boxes of ISO/IEC 14496-12 and the length-prefixed samples of 14496-15.

#include "Records/FrameInfo.h"

#include <array>
#include <optional>
#include <string_view>

namespace Tovra::Vexil {

/// What stands before each NAL unit of a frame that is handed out; as long as the length field that it replaces.
constexpr std::array<uint8_t, 4> kAnnexBStartCode{0, 0, 0, 1};

/// Searches for the bytes of a box type, as FourCC gives it, and answers the offset of the size field before them.
std::optional<size_t> FindFourcc(uint32_t type, ByteSpan data);

/// Turns the 4-byte lengths before the NAL units into start codes, up to the first unit that is empty or does not fit.
void AvccToAnnexB(std::span<uint8_t> sample);

/// Whether `list`, of four characters at a time with a space between them, has the code that FourCC gives.
bool ListsFourcc(std::string_view list, uint32_t code);

} // namespace Tovra::Vexil
