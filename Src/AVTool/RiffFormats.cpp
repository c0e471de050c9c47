/*
 * Reads the WAVEFORMATEX and BITMAPINFOHEADER fields from raw bytes, whatever their alignment. A
 * short wave format is filled up with zeros, but a short bitmap header is refused.
 */
#include "AVTool/RiffFormats.h"

#include "Tools/ByteOrder.h"
#include "Tools/Utility.h"

#include <algorithm>
#include <array>

namespace Tovra::Vexil {

WaveFormat ReadWaveFormat(ByteSpan bytes)
{
    // The zeroed copy lets the loads below run at fixed offsets even when fewer than 16 bytes came
    // in.
    std::array<uint8_t, WaveFormat::kSize> fields{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), fields.size()), fields.begin());
    return {.wFormatTag = LoadLE16(&fields[0]),
            .nChannels = LoadLE16(&fields[2]),
            .nSamplesPerSec = LoadLE32(&fields[4]),
            .nAvgBytesPerSec = LoadLE32(&fields[8]),
            .nBlockAlign = LoadLE16(&fields[12]),
            .wBitsPerSample = LoadLE16(&fields[14])};
}

uint32_t LoadUpperFourCC(const uint8_t* bytes)
{
    auto text = LoadUnaligned<std::array<char, 4>>(bytes);
    ToUpperAscii(text);
    // The swap puts the first character into the top byte, so "h264" compares equal to
    // FourCC("H264").
    return ByteSwap32(std::bit_cast<uint32_t>(text));
}

std::optional<BitmapInfo> ReadBitmapInfo(ByteSpan bytes)
{
    if (bytes.size() < BitmapInfo::kSize)
        return std::nullopt;
    return BitmapInfo{.biSize = LoadLE32(&bytes[0]),
                      .biWidth = LoadUnaligned<int32_t>(&bytes[4]),
                      .biHeight = LoadUnaligned<int32_t>(&bytes[8]),
                      .biCompression = LoadUpperFourCC(&bytes[16])};
}

} // namespace Tovra::Vexil
