#pragma once

#include "StreamAnalzyer/Company/DvrStreamBase.h"

namespace Tovra::Vexil {

/// Sanli recordings: video frames and other packets behind a 32-byte head.
class CSanliStream : public CDvrStreamBase {
public:
    CSanliStream() : CDvrStreamBase(kStreamSanli, {0x00}) {}

private:
    bool IsFrameHead(uint32_t window) const override;
    bool BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    uint32_t GetDamagedBodySize(const FrameInfo& frame) const override;
};

} // namespace Tovra::Vexil
