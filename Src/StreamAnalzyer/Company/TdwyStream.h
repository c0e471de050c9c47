#pragma once

#include "StreamAnalzyer/Company/DvrStreamBase.h"

namespace Tovra::Vexil {

/// Tdwy recordings: video behind a 32-byte head, and A-law audio and other packets of fixed sizes.
class CTdwyStream : public CDvrStreamBase {
public:
    CTdwyStream() : CDvrStreamBase(kStreamTdwy, {0x00, 'F'}) {}

private:
    bool IsFrameHead(uint32_t window) const override;
    bool BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    bool IsNextFrameHead(uint32_t window) const override;

    bool BuildVideoFrame(CLogicData& view, int pos, FrameInfo& frame);
};

} // namespace Tovra::Vexil
