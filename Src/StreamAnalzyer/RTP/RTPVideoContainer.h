#pragma once

#include "ESParse/ESParser.h"
#include "Pipeline/StreamAnalzyer.h"
#include "StreamAnalzyer/RTP/RTPMediaContainer.h"
#include "Tools/FrameRateEstimator.h"

#include <memory>

namespace Tovra::Vexil {

/// Unpacks H.264 (RFC 6184), H.265 (RFC 7798) and MPEG-2 video (RFC 2250). The marker bit ends a frame.
class CRTPVideoContainer : public CRTPMediaContainer {
public:
    static bool Accepts(int encodeType);

    /// `encodeType` is one that Accepts.
    explicit CRTPVideoContainer(int encodeType);

    /// The bytes of a frame that this completes go into `copies`. kOk or kErrOutOfMemory.
    int InputPacket(const RTPPacket& packet, CBlockList& copies, IFrameCallBack& sink);
    void Clear() override;

private:
    void UnpackH264(ByteSpan payload);
    void UnpackH265(ByteSpan payload);
    void AppendAggregatedUnits(ByteSpan units);
    void StartNalUnit(ByteSpan front);
    void BuildVideoFrame(const RTPPacket& packet, CBlockList& copies, IFrameCallBack& sink);
    uint32_t TimestampOf(const RTPPacket& packet) const;

    std::unique_ptr<CESParser> m_pESParser;
    int m_nEncodeType;
    bool m_bHasPicture = false; ///< H.264: a slice has been gathered since the last frame was built.
    CFrameRateEstimator m_rateEstimator;
};

} // namespace Tovra::Vexil
