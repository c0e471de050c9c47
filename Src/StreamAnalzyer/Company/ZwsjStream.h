#pragma once

#include "StreamAnalzyer/Company/DvrStreamBase.h"

namespace Tovra::Vexil {

/// Zwsj recordings: video frames behind an 8-byte "JVS" head that has no length.
class CZwsjStream : public CDvrStreamBase {
public:
    CZwsjStream() : CDvrStreamBase(kStreamZwsj, {'J'}) {}

private:
    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
};

} // namespace Tovra::Vexil
