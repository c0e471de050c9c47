#pragma once

#include "Pipeline/IndexedFile.h"
#include "StreamAnalzyer/MPEG-2/TSDemuxer.h"
#include "StreamAnalzyer/MPEG-2/TSPacketSync.h"

namespace Tovra::Vexil {

/// MPEG-2 transport stream files. A frame's `framedata` is the PAT and PMT packets met since the last indexed frame,
/// then its own packets. These lie scattered, so the index records have no offsets; no file summary is sent.
class CTSFile final : public CIndexedFile, private ITSFrameSink {
public:
    int ParseFile(const FilePtr& file, IIndexCallBack& sink) override;
    int ParseSlice(const FilePtr& file, IIndexCallBack& sink, int64_t start, int64_t length) override;

private:
    /// Where the packets of an indexed frame lie.
    struct FramePos {
        uint16_t pid;
        std::vector<VX_POSRANGE> tableRanges; ///< Every packet in these belongs to the frame.
        std::vector<VX_POSRANGE> ownRanges;   ///< In these, the packets of `pid`.
    };

    int FeedBlocks(IFileManipulate& file, int64_t length);
    void WalkPackets(bool atEnd, ByteSpan block = {});
    void OnFrame(FrameInfo& frame, CTsChnStream& channel) override;
    void OnTablePacket(TSPacket packet, const TSFilePos& pos) override;
    int AddEntry(IndexInfo& index, const FrameInfo& frame, CTsChnStream& channel);

    int LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies) override;
    int ReadPackets(const std::vector<VX_POSRANGE>& ranges, std::optional<uint16_t> pid, CByteBuffer& packets);

    // The walk.
    IIndexCallBack* m_pIndexCallBack = nullptr;
    CLogicData m_view;
    CTSPacketSync m_sync{CTSPacketSync::CutLog::Plain};
    CTSDemuxer m_demuxer{*this};
    TSPacketLog m_tableLog;
    CByteBuffer m_joinedData; ///< Where more tables wait than a frame has room for in front.
    int64_t m_nSliceStart = 0;
    int64_t m_nRunStart = 0; ///< The packets taken since sync was last lost lie from here up to `m_nRunEnd`.
    int64_t m_nRunEnd = 0;

    // Under m_readMutex.
    std::vector<FramePos> m_framePositions; ///< By `fileindex`.
    CByteBuffer m_readBlock;
};

} // namespace Tovra::Vexil
