#pragma once

// The encode types of the codes that a sample description can hold; kEncodeUnknown for any other code.

#include <cstdint>

namespace Tovra::Vexil {

/// MPEG audio whose layer only the frames tell. It never reaches a caller.
constexpr int kEncodeMpegAudio = 129;

// The format of a sample entry, as FourCC gives it.
int Mp4VideoFourccToEncodeType(uint32_t format);
int Mp4AudioFourccToEncodeType(uint32_t format);

// The objectTypeIndication of ISO/IEC 14496-1 7.2.6.6.
int Mp4VideoObjectTypeToEncodeType(uint8_t objectType);
int Mp4AudioObjectTypeToEncodeType(uint8_t objectType);

} // namespace Tovra::Vexil
