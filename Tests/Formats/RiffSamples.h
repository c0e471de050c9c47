#pragma once

#include "Support/Samples.h"

namespace Tovra::Vexil::Testing {

/// With its pad byte.
Bytes RiffChunk(std::string_view id, const Bytes& body);
Bytes RiffList(std::string_view type, const std::vector<Bytes>& chunks, std::string_view id = "LIST");

/// The 16 bytes before cbSize.
Bytes WaveFormatBytes(int formatTag, int channels, int sampleRate, int bitsPerSample, int blockAlign = 0);
/// For pictures of the clips' size.
Bytes BitmapInfoBytes(std::string_view compression, const Bytes& codecData = {});

Bytes AviVideoStream(std::string_view compression, int rate = kClipRate, int scale = 1);
Bytes AviAudioStream(const Bytes& format);
/// Up to the last of `chunks`, without an index.
Bytes AviFile(const std::vector<Bytes>& streams, const std::vector<Bytes>& chunks);

} // namespace Tovra::Vexil::Testing
