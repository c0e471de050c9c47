#pragma once

#include "StreamAnalzyer/Company/DvrStreamBase.h"

namespace Tovra::Vexil {

/// Lvff recordings: video frames in "00dc" chunks that begin with a time stamp and the rate.
class CLvffStream : public CDvrStreamBase {
public:
    CLvffStream() : CDvrStreamBase(kStreamLvff, {'0'}) {}

private:
    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
};

} // namespace Tovra::Vexil
