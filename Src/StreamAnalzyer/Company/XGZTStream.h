#pragma once

#include "StreamAnalzyer/Company/DvrStreamBase.h"
#include "StreamAnalzyer/Company/PictureGatherer.h"

namespace Tovra::Vexil {

/// XGZT streams: H.264 cut into packets with a 72-byte head and a trailer that can mark a frame as doubtful.
class CXGZTStream : public CDvrStreamBase {
public:
    CXGZTStream() : CDvrStreamBase(kStreamXGZT, {'A'}) {}

    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override;
    void OnClear() override;

private:
    bool IsFrameHead(uint32_t window) const override;
    bool BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    bool SearchNextFrameHead(CLogicData& view, int frameStart, FrameInfo& frame) override;
    void DeliverFrame(FrameInfo& packet, const ExtKXAVIFrameInfo* ext) override;
    void OnParseBegin() override { m_gatherer.FreeDelivered(); }

    void GatherPacket(ByteSpan body);
    int DeliverPicture();

    CPictureGatherer m_gatherer{kStreamXGZT, kEncodeH264};
    bool m_bMarked = false; ///< A trailer has marked the next frame to be delivered.
};

} // namespace Tovra::Vexil
