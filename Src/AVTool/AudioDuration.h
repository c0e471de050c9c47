#pragma once

#include "Records/FrameInfo.h"

namespace Tovra::Vexil {

/// The playing time of an audio frame in milliseconds; 0 when its codec, rate or body does not tell. PCM and G.711
/// count as one channel.
double GetAudioFrameDuration(const FrameInfo& frame);
/// The same, with the samples of PCM and G.711 shared among the frame's channels.
double GetPlayingTimeMs(const FrameInfo& frame);

/// The frames that follow each other from the start of `data`; the last may be cut short.
int CountAdtsFrames(ByteSpan data);
int CountMpegAudioFrames(ByteSpan data, uint32_t sampleRate);

} // namespace Tovra::Vexil
