#pragma once

#include "StreamAnalzyer/Company/DvrStreamBase.h"

namespace Tovra::Vexil {

/// HuangHe recordings: video frames behind a 44-byte head that states their size and rate.
class CHuangHeStream : public CDvrStreamBase {
public:
    static constexpr uint32_t kHeadWords[] = {0x0000010B, 0x0000010E};

    CHuangHeStream() : CDvrStreamBase(kStreamHuangHe, {0x00}) {}

private:
    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
};

} // namespace Tovra::Vexil
