#pragma once

#include "StreamAnalzyer/RawStream/RawH264Stream.h"

namespace Tovra::Vexil {

/// IFV as a live stream is plain H.264. Its frames carry the stream type of that.
class CIfvStream : public IStreamAnalzyer {
public:
    int ParseData(CLogicData& view, IFrameCallBack& sink) override { return m_inner.ParseData(view, sink); }
    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override { return m_inner.FlushBuffer(view, sink); }
    int GetStreamType() const override { return kStreamIFV; }
    void OnClear() override { m_inner.OnClear(); }

private:
    CRawH264Stream m_inner;
};

} // namespace Tovra::Vexil
