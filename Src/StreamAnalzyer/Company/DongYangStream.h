#pragma once

#include "Pipeline/FrameLoss.h"
#include "StreamAnalzyer/Company/PictureGatherer.h"

namespace Tovra::Vexil {

/// DongYang streams: H.264 with a 4-byte prefix, which holds a length, in front of every start code. The prefix has no
/// magic, so it is the start codes that are searched for.
class CDongYangStream : public IStreamAnalzyer {
public:
    int ParseData(CLogicData& view, IFrameCallBack& sink) override;
    int GetStreamType() const override { return kStreamDongYang; }
    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override;
    void OnClear() override;

private:
    int Scan(CLogicData& view, IFrameCallBack& sink, bool flushing);
    std::optional<int> TakeUnit(CLogicData& view, int code, IFrameCallBack& sink, bool flushing);

    CPictureGatherer m_gatherer{kStreamDongYang, kEncodeH264};
    int m_nCurParseIndex = 0; ///< Where in the kept bytes the search for a start code goes on.
    CDeferredError m_deferredError;
};

} // namespace Tovra::Vexil
