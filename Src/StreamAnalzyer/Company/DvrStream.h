/*
 * Describes one recorder format to CDvrStreamBase: which words start a frame, how a frame is built
 * from its head, and what size and offset the body has when the frame turned out damaged. It holds
 * no data of its own.
 */
#pragma once

#include "StreamAnalzyer/Company/DvrStreamBase.h"

namespace Tovra::Vexil {

/// Dvr recordings: video frames behind a 16-byte head.
class CDvrStream : public CDvrStreamBase {
public:
    static constexpr uint32_t kHeadWords[] = {0x10000902, 0x90000902};

    CDvrStream() : CDvrStreamBase(kStreamDvr, {0x10, 0x11, 0x90}) {}

private:
    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    bool IsNextFrameHead(uint32_t window) const override;
    uint32_t GetDamagedBodySize(const FrameInfo& frame) const override;
    uint32_t GetDamagedBodyOffset(const FrameInfo& frame) const override;
};

} // namespace Tovra::Vexil
