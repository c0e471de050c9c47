#pragma once

#include "Pipeline/FrameLoss.h"
#include "StreamAnalzyer/Company/HikPrivateStream.h"
#include "StreamAnalzyer/MPEG-2/HikPsStream.h"
#include "StreamAnalzyer/Native/KXAVStream.h"

#include <deque>

namespace Tovra::Vexil {

/// Ruvu recordings: "FGGF" index blocks, each followed by the frames it lists. A frame may be one of another format.
class CStarStream : public IStreamAnalzyer, private IFrameCallBack {
public:
    int ParseData(CLogicData& view, IFrameCallBack& sink) override;
    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override { return Scan(view, sink, true); }
    int GetStreamType() const override { return kStreamStar; }
    void OnClear() override { m_items.clear(); }

private:
    struct STAR_INDEX_ITEM {
        uint32_t length;
        uint32_t time; ///< Milliseconds after the base time of its block.
        uint32_t fourCC;
        uint16_t width;
        uint16_t height;
        uint16_t kind;
    };

    int Scan(CLogicData& view, IFrameCallBack& sink, bool flushing);
    // These two give the number of bytes that they have finished, or nothing when they need more input.
    std::optional<int> ParseIndexBlock(CLogicData& view, int pos);
    std::optional<int> TakeFrame(CLogicData& view, int pos);

    void MeasureRate();
    void BuildFrame(const STAR_INDEX_ITEM& item, FrameInfo& frame);
    void DeliverFrame(CLogicData& view, int pos, FrameInfo& frame);
    void ReadKxavFrame(FrameInfo& frame);
    int OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;

    std::deque<STAR_INDEX_ITEM> m_items; ///< Announced, and not delivered yet.
    uint32_t m_nBaseTime = 0;
    int m_nFrameRate = 0;
    CFrameHelper m_helper;
    FrameInfo m_lastKeyFrame{}; ///< Of the embedded KXAV frames.

    IFrameCallBack* m_pCallBack = nullptr; ///< The sink of the running call.
    CDeferredError m_deferredError;
    ByteSpan m_packs; ///< The frame that is being demultiplexed.

    CKXAVStream m_kxavStream;
    CHikPrivateStream m_hikPrivateStream;
    CHikPsStream m_hikPsStream;
    CByteBuffer m_buffer;
    CBlockList m_blocks;
};

} // namespace Tovra::Vexil
