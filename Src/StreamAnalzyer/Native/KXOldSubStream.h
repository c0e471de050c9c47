#pragma once

#include "Pipeline/FrameHelper.h"
#include "Pipeline/StreamParseBase.h"
#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

constexpr uint32_t kKxptHead = FourCC("KXPT");
constexpr uint32_t kHbBlockHead = 0x000001F2;
constexpr uint32_t kNewDataHead = 0x000001F1;
constexpr uint32_t kNewFirstVideoHead = 0x000001FA;
constexpr uint32_t kNewLastVideoHead = 0x000001FD;

constexpr bool IsNewVideoHead(uint32_t word)
{
    return word >= kNewFirstVideoHead && word <= kNewLastVideoHead;
}

/// What KXPT, HB and New have in common: their audio frames, and that a length is believed only if it leads to another
/// head or to a fill word of all ones.
class CKXOldSubStream : public CStreamParseBase {
public:
    /// Lets the audio numbers go on behind frames that were delivered before this analyzer was chosen.
    void SkipAudioFrames(uint32_t count) { m_frameHelper.SkipAudioFrames(count); }

protected:
    CKXOldSubStream() : CStreamParseBase({0x00, 'K', kFillByte}) {}

    bool IsNextFrameHead(uint32_t window) const override { return IsFrameHead(window) || window == kFillWord; }
    FrameOutcome CheckFrameEnd(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;

    /// Points the record at the frame, once that and the word that CheckFrameEnd needs are there.
    FrameOutcome TakeBytes(CLogicData& view, int pos, uint32_t headerSize, uint32_t payloadSize,
                           FrameInfo& frame) const;
    FrameOutcome BuildAudioFrame(CLogicData& view, int pos, uint32_t headerSize, int streamType, FrameInfo& frame);

    CFrameHelper m_frameHelper;

private:
    static constexpr uint8_t kFillByte = 0xFF;
    static constexpr uint32_t kFillWord = 0xFFFFFFFF;
};

} // namespace Tovra::Vexil
