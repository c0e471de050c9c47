#pragma once

#include "StreamAnalzyer/Company/DvrStreamBase.h"
#include "StreamAnalzyer/Company/PictureGatherer.h"

namespace Tovra::Vexil {

/// H3c streams: audio packets, and H.264 frames cut into packets of which the last is flagged.
class CH3cStream : public CDvrStreamBase {
public:
    static constexpr uint32_t kHeadWord = 0x57130000;

    CH3cStream() : CDvrStreamBase(kStreamH3c, {0x57}) {}

    void OnClear() override;

private:
    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    void DeliverFrame(FrameInfo& packet, const ExtKXAVIFrameInfo* ext) override;
    void OnParseBegin() override { m_gatherer.FreeDelivered(); }

    CPictureGatherer m_gatherer{kStreamH3c, kEncodeH264Dvr};
};

} // namespace Tovra::Vexil
