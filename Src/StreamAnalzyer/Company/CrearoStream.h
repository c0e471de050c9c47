#pragma once

#include "StreamAnalzyer/Company/WrapperStream.h"

namespace Tovra::Vexil {

/// Crearo streams: raw H.264 cut into pieces between "####" and "@@@@".
class CCrearoStream : public CWrapperStream {
public:
    CCrearoStream() : CWrapperStream({'#', '@'}) {}

    int GetStreamType() const override { return kStreamCrearo; }

private:
    bool IsFrameHead(uint32_t window) const override;
    bool IsNextFrameHead(uint32_t window) const override;
    bool BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    void SetFrameLength(int frameStart, uint32_t window, int nextHead, FrameInfo& frame) override;
    void DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;
    void AdjustInnerFrame(FrameInfo& frame) override { frame.streamtype = kStreamCrearo; }
};

} // namespace Tovra::Vexil
