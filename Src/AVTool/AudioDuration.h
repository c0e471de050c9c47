#pragma once

#include "Records/FrameInfo.h"

namespace Tovra::Vexil {

/// The playing time of an audio frame in milliseconds; 0 when its codec, rate or body does not tell. PCM and G.711
/// count as one channel.
double GetAudioFrameDuration(const FrameInfo& frame);

/// Samples per MPEG audio frame, from the header's raw version and layer fields; 0 for the reserved patterns.
int GetMpegAudioSamples(int versionBits, int layerBits);

/// In kbit/s, for `version` 1, 2 or 25 (MPEG-2.5). Only `layer` 2 is answered; anything else gives 0.
int GetMpegAudioBitrate(int version, int layer, int index);

/// The frames that follow each other from the start of `data`; the last may be cut short.
int CountAdtsFrames(ByteSpan data);
int CountMpegAudioFrames(ByteSpan data, uint32_t sampleRate);

} // namespace Tovra::Vexil
