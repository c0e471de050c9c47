#pragma once

#include "Pipeline/StreamAnalzyer.h"
#include "StreamAnalzyer/RTP/RTPMediaContainer.h"

namespace Tovra::Vexil {

/// What the session description says of the audio; the packets do not.
struct RTPAudioFormat {
    int32_t sampleRate;
    int32_t channels;
};

/// Unpacks AAC (RFC 3640) into ADTS, MPEG audio (RFC 2250) and plain samples. Each packet is one frame.
class CRTPAudioContainer : public CRTPMediaContainer {
public:
    static bool Accepts(int encodeType);

    explicit CRTPAudioContainer(int encodeType) : m_nEncodeType(encodeType) {}

    /// The bytes of the frame go into `copies`. kOk or kErrOutOfMemory.
    int InputPacket(const RTPPacket& packet, RTPAudioFormat format, CBlockList& copies, IFrameCallBack& sink);

private:
    void UnpackAac(ByteSpan payload, RTPAudioFormat format);
    void AppendAdtsFrame(ByteSpan accessUnit, RTPAudioFormat format);
    void BuildAudioFrame(const RTPPacket& packet, RTPAudioFormat format, CBlockList& copies, IFrameCallBack& sink);
    uint32_t NextTimestamp(const RTPPacket& packet, int sampleRate);

    int m_nEncodeType;
    double m_lastDurationMs = 0; ///< Of the last delivered frame; 0 when its codec does not tell.
    bool m_b90kHzClock = false;
};

} // namespace Tovra::Vexil
