#pragma once

#include "ESParse/ESParser.h"
#include "Pipeline/FrameHelper.h"
#include "Pipeline/StreamAnalzyer.h"
#include "StreamAnalzyer/FLVStream/FlvTag.h"

namespace Tovra::Vexil {

/// FLV: one frame for each audio or video tag. Tags are found by their headers, so the file header is not needed.
class CFlvStream final : public IStreamAnalzyer, private CFrameHelper {
public:
    int ParseData(CLogicData& view, IFrameCallBack& sink) override;
    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override;
    int GetStreamType() const override { return kStreamFLV; }
    void OnClear() override {}

    /// During a delivery, what the payload of that frame was made with.
    const Flv::CodecState& GetCodecState() const { return m_codecState; }
    /// For a sink that is done with each frame at once: the next frame then reuses memory that is still in the cache.
    void ReleaseFrames() { m_frameCopies.FreeAll(); }
    /// For a sink that is done with each frame when OnFrame returns: a payload may then take the bytes of the view in
    /// front of its tag for what it gains in front, such as the parameter sets of a key frame.
    void ReuseFinishedBytes() { m_bReuseFinishedBytes = true; }

private:
    int Scan(CLogicData& view, IFrameCallBack& sink, bool flushing);
    std::optional<int> TakeTag(CLogicData& view, int pos, IFrameCallBack& sink, bool flushing, bool& frameLost);
    // These leave `frame` without bytes when the tag holds no frame.
    int BuildFrame(uint8_t tagType, const Flv::TagData& data, FrameInfo& frame);
    int ParseVideoTag(const Flv::TagData& data, FrameInfo& frame);
    int ParseAvcTag(const Flv::TagData& data, FrameInfo& frame);
    int ParseAudioTag(const Flv::TagData& data, FrameInfo& frame);
    CESParser& Parser(int encodeType);

    Flv::CodecState m_codecState;
    std::unique_ptr<CESParser> m_pESParser;
    CBlockList m_frameCopies;
    bool m_bReuseFinishedBytes = false;
};

} // namespace Tovra::Vexil
