#pragma once

#include "StreamAnalzyer/Company/DvrStreamBase.h"

namespace Tovra::Vexil {

/// LangChi recordings: video and audio behind a 28-byte head, which for video may have an extension.
class CLangChiStream : public CDvrStreamBase {
public:
    CLangChiStream() : CDvrStreamBase(kStreamLangChi, {0x00}) {}

private:
    bool IsFrameHead(uint32_t window) const override;
    bool BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;

    bool BuildVideoFrame(CLogicData& view, int pos, uint32_t bodySize, FrameInfo& frame);
};

} // namespace Tovra::Vexil
