/*
 * Holds the packet layout and the words that tell packets apart; words are read big-endian, the
 * video head's fields little-endian.
 */
#pragma once

#include "StreamAnalzyer/Company/DvrStreamBase.h"
#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

/// Tdwy recordings: video behind a 32-byte head, and A-law audio and other packets of fixed sizes.
class CTdwyStream : public CDvrStreamBase {
public:
    static constexpr uint32_t kVideoWord = 0x00000002;
    static constexpr int kNumberPos = 12;
    static constexpr int kTimestampPos = 16;
    // Counts the bytes behind the head: a value of 1000 makes a packet of 1032 bytes.
    static constexpr int kLengthPos = 20;
    static constexpr int kVideoHeadSize = 32;

    static constexpr uint32_t kAudioWord = 0x0001A000;
    static constexpr int kAudioBodySize = 320;

    static constexpr uint32_t kOtherWord = 0x00011600;
    static constexpr int kOtherBodySize = 44;

    // Accepted behind a frame only, so the last packet can end at it.
    static constexpr uint32_t kEndOfFileWord = FourCC("FEOF");

    // These are the first bytes of the words above: 0x00 for the three packet heads, 'F' for the
    // end-of-file word.
    CTdwyStream() : CDvrStreamBase(kStreamTdwy, {0x00, 'F'}) {}

private:
    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    bool IsNextFrameHead(uint32_t window) const override;

    FrameOutcome BuildVideoFrame(CLogicData& view, int pos, FrameInfo& frame);
};

} // namespace Tovra::Vexil
