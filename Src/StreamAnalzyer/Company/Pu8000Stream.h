/*
 * Declares the packet layout and the overrides through which the base class recognises and cuts
 * packets.
 */
#pragma once

#include "StreamAnalzyer/Company/DvrStreamBase.h"

namespace Tovra::Vexil {

/// Pu8000 recordings: video and audio behind a 24-byte head, and 8-byte packets between them.
class CPu8000Stream : public CDvrStreamBase {
public:
    static constexpr uint32_t kHeadWord = 0x01000000;
    static constexpr int kClassPos = 4;
    // Just enough to hold the head word and the class word, which fills bytes 4 to 7.
    static constexpr int kShortPacketSize = 8;
    static constexpr int kLengthPos = 16;
    // A single byte, unlike the class and the length, which are 32-bit little-endian fields.
    static constexpr int kKindPos = 21;
    static constexpr int kHeadSize = 24;

    static constexpr uint32_t kClassMedia = 1;
    static constexpr uint8_t kKindAudio = 0;
    static constexpr uint8_t kVideoKinds[] = {5, 8, 23};

    CPu8000Stream() : CDvrStreamBase(kStreamPu8000, {0x01}) {}

private:
    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    bool SearchNextFrameHead(CLogicData& view, int frameStart, FrameInfo& frame) override;
};

} // namespace Tovra::Vexil
