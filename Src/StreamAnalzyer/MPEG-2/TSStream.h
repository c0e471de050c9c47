#pragma once

#include "Pipeline/FrameLoss.h"
#include "Pipeline/StreamAnalzyer.h"
#include "StreamAnalzyer/MPEG-2/TSDemuxer.h"
#include "StreamAnalzyer/MPEG-2/TSPacketSync.h"

namespace Tovra::Vexil {

/// MPEG-2 transport streams. A frame's `framedata` is the input, of all PIDs, since that of the frame before it, so
/// that writing these one after another records the stream. Where there is no such input, it is the body.
class CTSStream final : public IStreamAnalzyer, private ITSFrameSink {
public:
    int ParseData(CLogicData& view, IFrameCallBack& sink) override;
    int GetStreamType() const override { return kStreamTS; }
    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override;
    void OnClear() override;

private:
    void WalkPackets(CLogicData& view, IFrameCallBack& sink, bool atEnd);
    int SetIndexInLogicData(CLogicData& view);
    void OnFrame(FrameInfo& frame, CTsChnStream& channel) override;

    CTSPacketSync m_sync{CTSPacketSync::CutLog::WithLength};
    CTSDemuxer m_demuxer{*this};
    CBlockList m_frameCopies;

    // Of the running call.
    CLogicData* m_pLogicData = nullptr;
    IFrameCallBack* m_pCallBack = nullptr;
    CDeferredError m_deferredError;

    std::optional<int> m_nFirstPos; ///< Of the oldest packet that no frame's `framedata` holds yet.
    int m_nNextPos = 0;             ///< Where the walk stands; during a dispatch, at that packet.
};

} // namespace Tovra::Vexil
