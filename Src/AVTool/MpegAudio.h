#pragma once

// The frame header of MPEG audio: ISO/IEC 11172-3 2.4.1.3 and 13818-3, with the MPEG-2.5 extension.

#include "Records/FrameInfo.h"

#include <optional>

namespace Tovra::Vexil {

constexpr size_t kMpegAudioHeaderSize = 4;

/// The values are those of the header's two version bits.
enum class MpegAudioVersion { kMpeg25, kReserved, kMpeg2, kMpeg1 };

/// Where a result depends on the version, the reserved one counts as MPEG-2.5.
struct MpegAudioHeader {
    bool hasSyncword;
    MpegAudioVersion version;
    int layer; ///< 1 to 3; 0 for the reserved pattern.
    bool protectionAbsent;
    int bitrateIndex;
    int samplingIndex;
    bool padding;
    bool privateBit;
    int mode;
    int modeExtension;
    bool copyright;
    bool original;
    int emphasis;

    /// In bit/s; 0 for the free format, the forbidden index and the reserved layer.
    int Bitrate() const;
    /// 0 for the reserved index.
    int SampleRate() const;
    int Channels() const;
    /// Per channel; 0 for the reserved layer.
    int SamplesPerFrame() const;
    /// With the header; 0 when the bit rate or the sample rate is not known.
    uint32_t FrameLength() const;

    /// Whether a stream can begin with this header: its version, layer, bit rate and sample rate are all known.
    bool OpensStream() const;
    /// Whether `next` belongs to the stream that this header opens: the same version, layer and sample rate.
    bool IsFollowedBy(const MpegAudioHeader& next) const;
};

/// Empty only when the bytes are too few: the caller judges the fields.
std::optional<MpegAudioHeader> ReadMpegAudioHeader(ByteSpan bytes);

} // namespace Tovra::Vexil
