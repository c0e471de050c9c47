#pragma once

// The header of an ID3v2 tag: ID3 tag version 2.4.0, main structure, 3.1 and 3.4.

#include "Records/FrameInfo.h"

#include <string_view>

namespace Tovra::Vexil {

constexpr std::string_view kId3v2Mark = "ID3";
constexpr size_t kId3v2HeaderSize = 10;

/// The bytes from the tag's first to the first behind it, of at least the header. The size is synchsafe, seven bits
/// in each byte, and leaves out the header and the footer that version 4 may add.
constexpr int64_t Id3v2TagLength(ByteSpan header)
{
    constexpr size_t kVersionPos = 3;
    constexpr size_t kFlagsPos = 5;
    constexpr size_t kSizePos = 6;
    constexpr uint8_t kFooterPresent = 0x10;
    constexpr uint8_t kFooterVersion = 4;

    int64_t size = 0;
    for (size_t i = kSizePos; i < kId3v2HeaderSize && i < header.size(); ++i)
        size = size << 7 | (header[i] & 0x7F);
    const bool footer =
        header.size() > kFlagsPos && header[kVersionPos] >= kFooterVersion && (header[kFlagsPos] & kFooterPresent) != 0;
    return size + int64_t{kId3v2HeaderSize} * (footer ? 2 : 1);
}

} // namespace Tovra::Vexil
