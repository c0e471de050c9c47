#pragma once

#include "Records/Codes.h"
#include "Support/Samples.h"

namespace Tovra::Vexil::Testing {

/// One way to have ffmpeg encode the test clip as a raw stream.
struct RawEncoding {
    int streamType;
    int encodeType;
    const char* format;
    const char* options;

    std::string File() const;
};

/// Those that are rows of the sample table.
std::vector<RawEncoding> RawEncodings();

Content RawSvac();

/// A 00 00 01 F0 frame.
Bytes RawAudioFrame(const Bytes& payload, int encodeType = kEncodeG711A, int rateIndex = 2, size_t headerSize = 8);

} // namespace Tovra::Vexil::Testing
