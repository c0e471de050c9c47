#pragma once

#include "StreamAnalzyer/Company/DvrStreamBase.h"

namespace Tovra::Vexil {

/// HengYi recordings: an optional file header with the rates, then video and audio behind 22-byte heads.
class CHengYiStream : public CDvrStreamBase {
public:
    CHengYiStream() : CDvrStreamBase(kStreamHengYi, {0x00}) {}

private:
    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;

    FrameOutcome ReadFileHeader(CLogicData& view, int pos);

    bool m_bHeaderFound = false; ///< Or a frame came first, after which there is none.
    int m_nFrameRate = 0;
    int m_nSampleRate = 0;
};

} // namespace Tovra::Vexil
