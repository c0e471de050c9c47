#pragma once

// The RIFF chunk head, and the two stream descriptions that AVI, WAV and ASF have in common.

#include "Records/FrameInfo.h"

#include <optional>

namespace Tovra::Vexil {

/// An id and a little-endian size.
constexpr int kChunkHeadSize = 8;
constexpr int kChunkSizeOffset = 4;
/// "RIFF" and "LIST" add the id of their content.
constexpr int kListHeadSize = 12;

/// The body of a chunk with the byte that makes an odd size even.
constexpr uint64_t PaddedChunkSize(uint32_t size)
{
    return uint64_t{size} + size % 2;
}

/// The fields of a WAVEFORMATEX before cbSize.
struct WaveFormat {
    static constexpr size_t kSize = 16;

    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;

    int BitRate() const { return static_cast<int>(nAvgBytesPerSec * 8); }
};

/// Fields that the bytes do not reach are 0, as in the older and shorter forms of the structure.
WaveFormat ReadWaveFormat(ByteSpan bytes);

/// Linear PCM has an encode type for two sample sizes only.
constexpr int PcmEncodeType(int bitsPerSample)
{
    return bitsPerSample == 8 ? kEncodePCM8 : bitsPerSample == 16 ? kEncodePCM16 : kEncodeUnknown;
}

/// A codec name in upper case, as FourCC gives it.
uint32_t LoadUpperFourCC(const uint8_t* bytes);

/// What a BITMAPINFOHEADER says of a video stream.
struct BitmapInfo {
    static constexpr size_t kSize = 40;

    uint32_t biSize = 0; ///< With the codec's bytes that follow.
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint32_t biCompression = 0; ///< In upper case, as FourCC gives it.
};

std::optional<BitmapInfo> ReadBitmapInfo(ByteSpan bytes);

} // namespace Tovra::Vexil
