#pragma once

#include "AVTool/Adts.h"
#include "AVTool/RiffFormats.h"

#include <array>
#include <vector>

namespace Tovra::Vexil {

/// The two digits of a chunk id number the streams of every kind, in the order of their stream lists.
constexpr size_t kMaxAviStreams = 100;

struct AVIAudioFormat {
    WaveFormat format;
    int encodeType = kEncodeUnknown;
    std::optional<AacConfig> aacConfig;
};

/// What the "hdrl" list of an AVI file says. Of several video streams, the last counts; each audio stream is a track.
struct AVIHeader {
    BitmapInfo videoFormat;
    int videoEncodeType = kEncodeUnknown;
    uint32_t dwRate = 0;
    uint32_t dwScale = 0;
    uint32_t frameRate = 0; ///< Their quotient, rounded.

    std::vector<AVIAudioFormat> audioTracks; ///< In the order of their stream lists.
    /// The track of each stream number. A chunk of any other stream belongs to the first track, as one that stands
    /// before the header list, or in a file without one, does.
    std::array<uint8_t, kMaxAviStreams> trackOfStream{};

    bool openDml = false; ///< More movie lists may follow the "idx1" index.
};

/// Reads the list, from its "LIST" id on, as far as it makes sense.
AVIHeader ParseHeaderList(ByteSpan list);

} // namespace Tovra::Vexil
