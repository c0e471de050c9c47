#pragma once

// The audio frame that raw MPEG-4, KXPT, HB and New streams put between their pictures:
//
//   0  00 00 01 F0
//   4  encode type
//   5  sample-rate index
//   6  payload length, 16 bits, little-endian
//   8  the payload; in the long form, eight unused bytes first

#include "Records/FrameInfo.h"

#include <iterator>

namespace Tovra::Vexil {

constexpr uint32_t kKxAudioHead = 0x000001F0;
constexpr uint32_t kKxAudioHeaderSize = 8;
constexpr uint32_t kKxAudioLongHeaderSize = 16;

/// By the sample-rate index, from 0.
inline constexpr int kKxSampleRates[] = {8000,  4000,  8000,  11025, 16000,  20000,  22050,
                                         32000, 44100, 48000, 96000, 128000, 192000, 64000};

/// The rate behind the index that these frames and the KXAV audio descriptors carry; 8000 Hz for an unknown one.
/// Inline, as every KXAV audio frame asks.
constexpr int SampleRateFromIndex(uint8_t index)
{
    return kKxSampleRates[index < std::size(kKxSampleRates) ? index : 0];
}

/// The sample size that an audio encode type implies.
constexpr int KxAudioBitsPerSample(int encodeType)
{
    return encodeType == kEncodePCM8 || encodeType == kEncodeKXAVPCM8 ? 8 : 16;
}

/// The length of a frame with its header, from at least kKxAudioHeaderSize bytes of it.
uint32_t KxAudioFrameLength(ByteSpan header, uint32_t headerSize);

/// Describes a whole frame: its type, codec, sample format, data and body. The stream type and the sequence number
/// are the caller's.
void DescribeKxAudioFrame(ByteSpan bytes, uint32_t headerSize, FrameInfo& frame);

} // namespace Tovra::Vexil
