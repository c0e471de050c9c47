#pragma once

#include "StreamAnalzyer/Company/WrapperStream.h"

namespace Tovra::Vexil {

/// Rara streams: "RARA" frames around a Hik private or Hik program stream. Any other payload is passed on as it is.
class CRaraStream : public CWrapperStream {
public:
    CRaraStream() : CWrapperStream({'R'}) {}

    int GetStreamType() const override { return kStreamRara; }

private:
    bool IsFrameHead(uint32_t window) const override;
    bool BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    void DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;

    int m_nInnerType = kStreamUnknown; ///< By the last payload that asked to be probed.
    bool m_bStarted = false;
};

} // namespace Tovra::Vexil
