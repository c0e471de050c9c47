#pragma once

#include "StreamAnalzyer/Company/DvrStreamBase.h"

namespace Tovra::Vexil {

/// Mdvrx recordings: I frames in "00dc" and P frames in "01dc" chunks, which have no length.
class CMdvrxStream : public CDvrStreamBase {
public:
    CMdvrxStream() : CDvrStreamBase(kStreamMdvrx, {'0'}) {}

private:
    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    bool IsNextFrameHead(uint32_t window) const override;
};

} // namespace Tovra::Vexil
