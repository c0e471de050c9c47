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

    /// What each audio track has of its own: its format from the header list, its clock and its count.
    struct AudioTrack {
        AVIAudioFormat format;
        double timeMs = 0;
        int frameCount = 0;
    };

    void TakeHeader(AVIHeader header);
    void DescribeVideo(FrameInfo& frame);
    int DescribeAudio(FrameInfo& frame);
    uint8_t TrackOf(const FrameInfo& frame) const;
    static double AudioDuration(const FrameInfo& frame, const WaveFormat& format);

    AVIHeader m_header;
    bool m_bHeaderFound = false;
    bool m_bEndOfMovie = false;
    size_t m_nListSearched = 0; ///< Bytes of the waiting header list in which no movie list begins.
    double m_videoTimeMs = 0;
    std::vector<AudioTrack> m_audioTracks{1}; ///< Never empty: chunks of no known track go to the first.
    CFrameHelper m_helper;
    std::unique_ptr<CESParser> m_pESParser;
    CBlockList m_frameCopies;
};

} // namespace Tovra::Vexil
