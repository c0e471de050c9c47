#pragma once

#include "ESParse/H264ESParser.h"
#include "ESParse/MPEG4ESParser.h"
#include "Pipeline/FrameHelper.h"
#include "Pipeline/StreamParseBase.h"

namespace Tovra::Vexil {

/// Liyuan recordings: video frames between a "NWJK" header and a "nwjk" trailer.
class CLiyuanStream : public CStreamParseBase {
public:
    CLiyuanStream() : CStreamParseBase({'N', 'n'}) {}

    int GetStreamType() const override { return kStreamLiyuan; }
    void OnClear() override;

private:
    bool IsFrameHead(uint32_t window) const override;
    bool IsNextFrameHead(uint32_t window) const override;
    bool BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    void DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;
    void OnParseBegin() override { m_copies.FreeAll(); }

    std::optional<int> FindFrameSize(CLogicData& view, int pos);
    bool ReadFrame(FrameInfo& frame);
    bool ReadPicture(FrameInfo& frame);
    int UnpackN264(FrameInfo& frame);
    int GatherFragment(FrameInfo& frame);
    void ReadRateAndNumber(FrameInfo& frame);

    CFrameHelper m_helper;
    CH264ESParser m_h264Parser;
    CMPEG4ESParser m_mpeg4Parser;
    CByteBuffer m_pBuffer40;
    CByteBuffer m_pBuffer62; ///< Fragments that hold no picture yet.
    CBlockList m_copies;
    uint32_t m_nNumberHigh = 0; ///< What the wraps of an 8-bit frame number add up to.
};

} // namespace Tovra::Vexil
