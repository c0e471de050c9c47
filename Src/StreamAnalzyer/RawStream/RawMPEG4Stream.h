#pragma once

#include "AVTool/KxAudio.h"
#include "ESParse/MPEG4ESParser.h"
#include "Pipeline/FrameHelper.h"
#include "Pipeline/StreamParseBase.h"

namespace Tovra::Vexil {

/// Reads rate, time of day and picture type from the headers that begin in the first `span` bytes of `front`. Gives the
/// position behind the VOP's first byte if it gets that far.
std::optional<size_t> ReadMPEG4Headers(ByteSpan front, size_t span, FrameInfo& frame);

/// Splits MPEG-4 Part 2 video into pictures, and delivers the 00 00 01 F0 audio frames that recorders put between them.
class CRawMPEG4Stream : public CStreamParseBase {
public:
    CRawMPEG4Stream() : CRawMPEG4Stream(kKxAudioHeaderSize) {}

    int GetStreamType() const override { return kStreamMPEG4; }

protected:
    explicit CRawMPEG4Stream(uint32_t audioHeaderSize) : CStreamParseBase({0}), m_audioHeaderSize(audioHeaderSize) {}

private:
    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    FrameOutcome CheckFrameEnd(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;

    FrameOutcome BuildVideoFrame(CLogicData& view, int pos, FrameInfo& frame);
    FrameOutcome BuildAudioFrame(CLogicData& view, int pos, FrameInfo& frame);

    const uint32_t m_audioHeaderSize;
    CMPEG4ESParser m_parser;
    CFrameHelper m_frameHelper;
    // Of the last rectangular video object layer.
    int m_width = 0;
    int m_height = 0;
};

/// The form inside HB blocks: audio frames have the long header, and their length is trusted.
class CRawMPEG4StreamEx final : public CRawMPEG4Stream {
public:
    CRawMPEG4StreamEx() : CRawMPEG4Stream(kKxAudioLongHeaderSize) {}

private:
    FrameOutcome CheckFrameEnd(CLogicData&, int, FrameInfo&, ExtKXAVIFrameInfo&) override
    {
        return FrameOutcome::Frame();
    }
};

} // namespace Tovra::Vexil
