#pragma once

#include "ESParse/H264ESParser.h"
#include "Pipeline/FrameHelper.h"
#include "Pipeline/StreamAnalzyer.h"

namespace Tovra::Vexil {

/// Ruvu's second layout: N264 pictures behind heads that state no length, so each runs up to the next head.
class CStarStreamEx : public IStreamAnalzyer {
public:
    static constexpr uint32_t kHeadWord = 0xFFFFFFFF;
    static constexpr int kKindPos = 4;

    static constexpr bool IsHeadKind(uint32_t kind) { return kind == 1 || kind == 3; }

    int ParseData(CLogicData& view, IFrameCallBack& sink) override;
    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override;
    int GetStreamType() const override { return kStreamStarEx; }
    void OnClear() override { m_nSearched = 0; }

private:
    /// Appends the units of a payload, each behind a 32-bit length. kErrOutOfRange when the data ends inside a unit;
    /// what there is of it is appended.
    static int ParseN264(ByteSpan data, CByteBuffer& out);
    int ExtractUnits(ByteSpan frame);
    int DeliverUnits(CLogicData& view, int pos, IFrameCallBack& sink);

    int m_nSearched = 0; ///< Bytes of the waiting frame in which no further head begins; 0 when none waits.
    CByteBuffer m_buffer;
    CBlockList m_blocks;
    CFrameHelper m_helper;
    CH264ESParser m_h264Parser;
};

} // namespace Tovra::Vexil
