#pragma once

#include "AVTool/Adts.h"
#include "AVTool/RiffFormats.h"

namespace Tovra::Vexil {

/// What the "hdrl" list of an AVI file says. Of several streams of one kind, the last counts.
struct AVIHeader {
    BitmapInfo videoFormat;
    int videoEncodeType = kEncodeUnknown;
    uint32_t dwRate = 0;
    uint32_t dwScale = 0;
    uint32_t frameRate = 0; ///< Their quotient, rounded.

    WaveFormat audioFormat;
    int audioEncodeType = kEncodeUnknown;
    std::optional<AacConfig> aacConfig;

    bool openDml = false; ///< More movie lists may follow the "idx1" index.
};

/// Reads the list, from its "LIST" id on, as far as it makes sense.
AVIHeader ParseHeaderList(ByteSpan list);

} // namespace Tovra::Vexil
