#pragma once

#include "StreamAnalzyer/Company/WrapperStream.h"
#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

/// Crearo streams: raw H.264 cut into pieces between "####" and "@@@@".
class CCrearoStream : public CWrapperStream {
public:
    static constexpr uint32_t kHeadWord = FourCC("####");
    static constexpr uint32_t kTailWord = FourCC("@@@@");
    static constexpr int kLengthPos = 4;
    static constexpr int kHeaderSize = 13;
    static constexpr int kTailSize = 4;

    CCrearoStream() : CWrapperStream({'#', '@'}) {}

    int GetStreamType() const override { return kStreamCrearo; }

private:
    bool IsFrameHead(uint32_t window) const override;
    bool IsNextFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    void SetFrameLength(int frameStart, uint32_t window, int nextHead, FrameInfo& frame) override;
    void DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;
    void AdjustInnerFrame(FrameInfo& frame) override { frame.streamtype = kStreamCrearo; }
};

} // namespace Tovra::Vexil
