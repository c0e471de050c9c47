#pragma once

#include "AVTool/RiffFormats.h"
#include "Pipeline/FrameHelper.h"
#include "Pipeline/StreamAnalzyer.h"

namespace Tovra::Vexil {

/// RIFF WAVE: cuts the samples of the "data" chunk into frames of one size, which have no time stamps.
class CWavStream final : public IStreamAnalzyer {
public:
    int ParseData(CLogicData& view, IFrameCallBack& sink) override { return Scan(view, sink, false); }
    /// Delivers the samples that do not fill a frame.
    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override { return Scan(view, sink, true); }
    int GetStreamType() const override { return kStreamWAV; }
    void OnClear() override;

private:
    enum class State { Start, Chunks, Samples };

    int Scan(CLogicData& view, IFrameCallBack& sink, bool flushing);
    // Each of these returns the position that it has reached.
    int ReadStart(CLogicData& view);
    int WalkChunks(CLogicData& view, int pos);
    int CutFrames(CLogicData& view, int pos, IFrameCallBack& sink, bool flushing);
    void BeginSamples();
    FrameInfo DescribeFrame(ByteSpan samples);

    State m_state = State::Start;
    uint64_t m_bytesLeft = 0; ///< Of the chunk that is being skipped or cut.
    WaveFormat m_format;
    std::optional<uint32_t> m_dataSize;
    CFrameHelper m_counters;
};

} // namespace Tovra::Vexil
