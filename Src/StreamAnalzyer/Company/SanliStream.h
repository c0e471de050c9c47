/*
 * Declares the head layout and the overrides that recognise, cut and measure packets.
 */
#pragma once

#include "StreamAnalzyer/Company/DvrStreamBase.h"

namespace Tovra::Vexil {

/// Sanli recordings: video frames and other packets behind a 32-byte head.
class CSanliStream : public CDvrStreamBase {
public:
    static constexpr uint32_t kHeadWord = 0x000D5354;
    // A 32-bit little-endian count that BuildFrame hands to CutFrame separately from the head
    // size.
    static constexpr int kLengthPos = 4;
    static constexpr int kKindPos = 15;
    static constexpr int kHeadSize = 32;

    static constexpr uint8_t kKindVideo = 1;

    CSanliStream() : CDvrStreamBase(kStreamSanli, {0x00}) {}

private:
    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    uint32_t GetDamagedBodySize(const FrameInfo& frame) const override;
    // The body is placed directly behind the head, whatever the kind of packet.
    uint32_t GetDamagedBodyOffset(const FrameInfo& /*frame*/) const override { return kHeadSize; }
};

} // namespace Tovra::Vexil
