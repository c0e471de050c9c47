#pragma once

#include "Pipeline/StreamAnalzyer.h"
#include "StreamAnalzyer/MPEG-2/PSPackParser.h"

namespace Tovra::Vexil {

/// An MPEG-2 program stream, with or without private descriptors. A frame's `framedata` is the packs that no earlier
/// frame has claimed, so that the frames together pass the whole stream on; it need not hold the frame's own body.
class CPSStream final : public IStreamAnalzyer, private CPSPackParser::ISink {
public:
    int ParseData(CLogicData& view, IFrameCallBack& sink) override;
    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override;
    int GetStreamType() const override { return m_parser.Map().StreamType(); }
    bool SetParam(std::string_view name, int64_t value) override;
    void OnClear() override;

    void SetHIKMediaInfo(const HikMediaInfo& info) { m_parser.Map().SetHIKMediaInfo(info); }

private:
    int Scan(CLogicData& view, IFrameCallBack& sink, bool atEnd);
    void OnPSFrame(FrameInfo& frame, PosRanges ranges, size_t lead) override;
    void OnPSFrameDropped() override { m_unclaimed.reset(); }

    CPSPackScanner m_scanner;
    CPSPackParser m_parser{kDialectStream, *this};
    std::optional<PSPack> m_unclaimed; ///< The packs parsed since the last frame, as one.
    // Of the running call.
    CLogicData* m_pLogicData = nullptr;
    IFrameCallBack* m_pCallBack = nullptr;
};

/// Appends the payloads of the private streams and of the first audio and video stream in `bytes` to `out`.
/// kErrBadParameter when the bytes are too few for a packet, or kErrOutOfMemory.
[[nodiscard]] int ExtractPSPayload(ByteSpan bytes, CByteBuffer& out);

} // namespace Tovra::Vexil
