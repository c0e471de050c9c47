#pragma once

// The ADTS header of ISO/IEC 13818-7 6.2 and 14496-3 1.A.2.

#include "Tools/ByteBuffer.h"

#include <array>
#include <optional>

namespace Tovra::Vexil {

/// Without the CRC, which counts as payload here.
constexpr size_t kAdtsHeaderSize = 7;
/// The bytes of the header up to the end of aac_frame_length.
constexpr size_t kAdtsLengthEnd = 6;
constexpr size_t kMaxAdtsPayload = 0x1FFF - kAdtsHeaderSize;
constexpr int kAacSamplesPerBlock = 1024;
constexpr int kAacLowComplexity = 2;

/// By sampling_frequency_index.
constexpr std::array<int, 13> kAacSampleRates{96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                              22050, 16000, 12000, 11025, 8000,  7350};

/// What an ADTS header and an AudioSpecificConfig both say of a stream.
struct AacConfig {
    int objectType = kAacLowComplexity; ///< The header's profile plus 1.
    int samplingIndex = 0;
    int channelConfiguration = 0;

    bool operator==(const AacConfig&) const = default;

    /// 0 for a reserved index.
    int SampleRate() const
    {
        const auto index = static_cast<size_t>(samplingIndex);
        return index < kAacSampleRates.size() ? kAacSampleRates[index] : 0;
    }
};

struct AdtsHeader {
    bool hasSyncword;
    bool mpeg2; ///< The ID bit.
    int layer;  ///< 0 in ADTS; MPEG audio has the same syncword and another layer.
    bool protectionAbsent;
    AacConfig config;
    uint32_t frameLength; ///< With the header.
    uint32_t bufferFullness;
    int rawDataBlocks; ///< 1 to 4.
};

using AdtsHeaderBytes = std::array<uint8_t, kAdtsHeaderSize>;

/// The bytes of the header that hold the syncword and the layer.
constexpr size_t kAdtsSyncSize = 2;

/// Whether a big-endian word begins with the syncword and layer 0, which tells ADTS from MPEG audio.
constexpr bool HasAdtsSync(uint32_t word)
{
    constexpr uint32_t kSyncAndLayer = 0xFFF60000;
    constexpr uint32_t kAdtsSync = 0xFFF00000;
    return (word & kSyncAndLayer) == kAdtsSync;
}

/// Empty only when the bytes are too few: the caller judges the fields.
std::optional<AdtsHeader> ReadAdtsHeader(ByteSpan bytes);

/// aac_frame_length, of at least kAdtsLengthEnd bytes.
uint32_t ReadAdtsFrameLength(ByteSpan header);

/// Writes `channels`, and `samplespersec` unless the index is reserved. kErrBadParameter when the bytes are too few.
int GetADTSAudioInfo(ByteSpan bytes, FrameInfo& frame);

/// Reads an AudioSpecificConfig as far as ADTS can state it; empty below two bytes. Other object types than 1 to 4
/// become AAC LC, which is how ADTS carries HE-AAC, and an explicit frequency becomes the nearest of the table.
std::optional<AacConfig> ReadAacConfig(ByteSpan decoderConfig);

/// An MPEG-4 header without CRC for one raw data block. Empty for a payload beyond kMaxAdtsPayload.
std::optional<AdtsHeaderBytes> BuildAdtsHeader(const AacConfig& config, size_t payloadLength);
/// The same from an AudioSpecificConfig; also empty when that is too short.
std::optional<AdtsHeaderBytes> BuildAdtsHeader(ByteSpan decoderConfig, size_t payloadLength);

/// A copy of `payload` in `copies` behind its header, or `payload` itself when no header can describe it. Empty when
/// memory runs out.
ByteSpan AddAdtsFrame(const AacConfig& config, ByteSpan payload, CBlockList& copies);

/// Rewrites aac_frame_length. False, with nothing written, for a payload beyond kMaxAdtsPayload.
bool SetAdtsPayloadLength(std::span<uint8_t, kAdtsHeaderSize> header, size_t payloadLength);

} // namespace Tovra::Vexil
