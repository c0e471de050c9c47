/*
 * Holds the head layout and the overrides through which frames are recognised and cut. BuildFrame
 * finishes audio itself and hands video to BuildVideoFrame, since only video can have the
 * extension.
 */
#pragma once

#include "StreamAnalzyer/Company/DvrStreamBase.h"

namespace Tovra::Vexil {

/// LangChi recordings: video and audio behind a 28-byte head, which for video may have an extension.
class CLangChiStream : public CDvrStreamBase {
public:
    static constexpr uint32_t kHeadWord = 0x000001B3;
    static constexpr int kTimestampPos = 4;
    static constexpr int kKindPos = 12;
    static constexpr int kVideoLengthPos = 20;
    static constexpr int kAudioLengthPos = 24;
    static constexpr int kHeadSize = 28;

    static constexpr std::string_view kExtensionTag = "LAUNCHDIGITAL";
    // This and the positions below count from the start of the head, not of the extension, so 48
    // is 20 bytes behind the tag's first byte.
    static constexpr int kCodecPos = 48;
    static constexpr int kWidthPos = 56;
    static constexpr int kHeightPos = 58;
    // Includes the 28 bytes of the plain head.
    static constexpr int kExtendedHeadSize = 88;

    static constexpr uint32_t kKindAudio = 16;

    CLangChiStream() : CDvrStreamBase(kStreamLangChi, {0x00}) {}

private:
    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;

    FrameOutcome BuildVideoFrame(CLogicData& view, int pos, uint32_t bodySize, FrameInfo& frame);
};

} // namespace Tovra::Vexil
