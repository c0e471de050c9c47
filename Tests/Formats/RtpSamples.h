#pragma once

// RTP takes one packet a call, so its samples are lists of packets and have no row in the table of samples.

#include "Support/Media.h"
#include "Vexil.h"

namespace Tovra::Vexil::Testing {

struct RtpSample {
    std::string name;
    VX_RTP_PARAM settings;
    std::vector<Bytes> packets;
    std::string source;              ///< The path of the file that was packetised.
    std::string format;              ///< ffmpeg's name for the elementary stream that the frames make up.
    bool lastPacketHeldBack = false; ///< ffmpeg's packetiser never sends its last, unfilled packet.
};

/// One stream for each payload format, from GStreamer's and ffmpeg's packetisers.
std::vector<RtpSample> RtpSamples();

constexpr int kRtpVideoType = 96;
constexpr int kRtpAudioType = 97;

VX_RTP_PARAM RtpVideoSettings(int encodeType);
VX_RTP_PARAM RtpAudioSettings(int encodeType, int sampleRate, int channels = 1);

} // namespace Tovra::Vexil::Testing
