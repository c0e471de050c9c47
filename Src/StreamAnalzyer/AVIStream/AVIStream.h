#pragma once

#include "ESParse/ESParser.h"
#include "Pipeline/FrameHelper.h"
#include "Pipeline/StreamParseBase.h"
#include "StreamAnalzyer/AVIStream/AVIHeader.h"

namespace Tovra::Vexil {

/// AVI with the OpenDML extensions: one frame for each video or audio chunk of the movie lists. The other chunks that
/// it knows go through the scan as frames without a type, which are not delivered.
class CAVIStream final : public CStreamParseBase {
public:
    int ParseData(CLogicData& view, IFrameCallBack& sink) override;
    int GetStreamType() const override { return kStreamAVI; }
    void OnClear() override;

private:
    bool IsFrameHead(uint32_t window) const override;
    bool IsNextFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    bool SearchNextFrameHead(CLogicData& view, int frameStart, FrameInfo& frame) override;
    void DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;

    FrameOutcome MeasureList(CLogicData& view, int pos, uint32_t size);
    FrameOutcome MeasureChunk(CLogicData& view, int pos, uint32_t size, FrameInfo& frame) const;
    bool EndsAtHead(CLogicData& view, int64_t end) const;
    bool MeasureEmptyChunk(CLogicData& view, int frameStart, FrameInfo& frame) const;

    void DescribeVideo(FrameInfo& frame);
    int DescribeAudio(FrameInfo& frame);
    double AudioDuration(const FrameInfo& frame) const;

    AVIHeader m_header;
    bool m_bHeaderFound = false;
    bool m_bEndOfMovie = false;
    size_t m_nListSearched = 0; ///< Bytes of the waiting header list in which no movie list begins.
    double m_videoTimeMs = 0;
    double m_audioTimeMs = 0;
    CFrameHelper m_helper;
    std::unique_ptr<CESParser> m_pESParser;
    CBlockList m_frameCopies;
};

} // namespace Tovra::Vexil
