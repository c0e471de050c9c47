#pragma once

#include "Pipeline/FileAnalzyer.h"
#include "StreamAnalzyer/MPEG-2/MPEG2PSDemux.h"
#include "StreamAnalzyer/MPEG-2/PSStream.h"

namespace Tovra::Vexil {

/// The Hik program stream: as a stream that may begin with a media header, or frame by frame out of another container.
class CHikPsStream final : public IStreamAnalzyer, private CMPEG2PSDemux::ISink {
public:
    int ParseData(CLogicData& view, IFrameCallBack& sink) override;
    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override;
    int GetStreamType() const override { return kStreamHikPS; }
    void OnClear() override { m_psStream.OnClear(); }

    // These demultiplex the `framedata` of a container's frame into at most one frame, whose body lives until the next
    // call of either. kErrBadParameter without `framedata`, or kErrOutOfMemory.

    /// The frame's `framedata` is its body.
    int ParseFrame(const FrameInfo& outer, IFrameCallBack& sink);
    /// The frame keeps the `framedata` and the index record of the outer one.
    int ParseIndexedFrame(const IndexInfo& index, const FrameInfo& outer, IIndexCallBack& sink);

private:
    /// Empty when the search is over, else the first position to keep.
    std::optional<int> SearchMediaHeader(CLogicData& view);
    int Demultiplex(const FrameInfo& outer);
    void OnDemuxFrame(FrameInfo& frame, CByteBuffer& payload) override;

    bool m_bHeaderChecked = false;
    CPSStream m_psStream;
    CMPEG2PSDemux m_demux{*this};
    CFrameHelper m_counters;
    CBlockList m_frameCopies;
    std::optional<FrameInfo> m_demuxed;
};

} // namespace Tovra::Vexil
