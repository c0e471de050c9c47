#pragma once

#include "StreamAnalzyer/Company/DvrStreamBase.h"

namespace Tovra::Vexil {

/// Pu8000 recordings: video and audio behind a 24-byte head, and 8-byte packets between them.
class CPu8000Stream : public CDvrStreamBase {
public:
    CPu8000Stream() : CDvrStreamBase(kStreamPu8000, {0x01}) {}

private:
    bool IsFrameHead(uint32_t window) const override;
    bool BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    bool SearchNextFrameHead(CLogicData& view, int frameStart, FrameInfo& frame) override;
};

} // namespace Tovra::Vexil
