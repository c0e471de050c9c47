#pragma once

#include "ESParse/H264ESParser.h"
#include "Pipeline/FrameHelper.h"
#include "Pipeline/FrameLoss.h"
#include "Pipeline/StreamAnalzyer.h"

namespace Tovra::Vexil {

/// Kaer recordings: H.264 and A-law in blocks; consecutive blocks with the same id form one frame.
class CKaerStream : public IStreamAnalzyer {
public:
    int ParseData(CLogicData& view, IFrameCallBack& sink) override;
    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override;
    int GetStreamType() const override { return kStreamKaer; }
    void OnClear() override;

    /// How many bytes of the input the frame being delivered spans, those skipped between its blocks included.
    uint32_t GetFrameExtent() const { return static_cast<uint32_t>(m_gathered->end - m_gathered->start); }
    /// Gives `frame` the bytes that it was delivered with, from those it spans.
    static int GatherFrame(ByteSpan extent, FrameInfo& frame, CBlockList& copies);

private:
    struct Gathered {
        int64_t start; ///< Offsets in the whole stream.
        int64_t end;
        uint16_t id;
        uint8_t tick;
        bool audio;
        bool damaged = false;
    };

    /// The blocks of one frame, and their payloads.
    struct Blocks {
        int Append(ByteSpan block);
        /// Points `frame` at one run in `copies`: the blocks, then the payloads.
        int HandOver(FrameInfo& frame, CBlockList& copies);

        CByteBuffer raw;
        CByteBuffer payload;
    };

    /// Returns the first position that is not finished.
    int ProcessBlocks(CLogicData& view, int from, IFrameCallBack& sink);
    void ProcessBlock(CLogicData& view, int pos, ByteSpan block, IFrameCallBack& sink);
    void DeliverFrame(CLogicData& view, IFrameCallBack& sink);
    void BuildAudioFrame(FrameInfo& frame);
    void BuildVideoFrame(FrameInfo& frame);
    void CountTicks(int tick);

    std::optional<Gathered> m_gathered;
    Blocks m_blocks;
    CBlockList m_blockList;
    CDeferredError m_deferredError;
    CFrameHelper m_helper;
    CH264ESParser m_h264Parser;
    std::optional<int> m_lastTick;
    int64_t m_nTickSum = 0;
    uint32_t m_nTickFrames = 0;
    int m_nRate = kDefaultFrameRate;
};

} // namespace Tovra::Vexil
