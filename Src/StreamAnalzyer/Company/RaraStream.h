#pragma once

#include "StreamAnalzyer/Company/WrapperStream.h"
#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

/// Rara streams: "RARA" frames around a Hik private or Hik program stream. Any other payload is passed on as it is.
class CRaraStream : public CWrapperStream {
public:
    static constexpr uint32_t kHeadWord = FourCC("RARA");
    static constexpr int kFlagPos = 4;
    static constexpr int kLengthPos = 21;
    static constexpr int kHeaderSize = 25;
    static constexpr uint8_t kFlagMediaHeader = 1;

    CRaraStream() : CWrapperStream({'R'}) {}

    int GetStreamType() const override { return kStreamRara; }

private:
    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    void DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;

    int m_nInnerType = kStreamUnknown; ///< By the last payload that asked to be probed.
    bool m_bStarted = false;
};

} // namespace Tovra::Vexil
