#pragma once

#include "Pipeline/LogicData.h"

#include <string_view>

namespace Tovra::Vexil {

/// Receives the frames of a stream analyzer, in stream order.
class IFrameCallBack {
public:
    virtual ~IFrameCallBack() = default;
    /// The sink may change `frame`. `ext` is null for formats that have no extension record.
    virtual int OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) = 0;
};

/// Splits the bytes of one format into frames. The bytes of a delivered frame stay valid until the next ParseData or
/// OnClear; a flush ends the life of none.
class IStreamAnalzyer {
public:
    virtual ~IStreamAnalzyer() = default;

    /// Delivers every frame that is finished in `view`, each after SetFrameMarks, and returns the result of consuming
    /// up to the first unfinished byte, or an error.
    virtual int ParseData(CLogicData& view, IFrameCallBack& sink) = 0;
    virtual int GetStreamType() const = 0;
    virtual bool GetParam(std::string_view /*name*/, int64_t& /*value*/) { return true; }
    virtual bool SetParam(std::string_view /*name*/, int64_t /*value*/) { return true; }
    virtual int Init() { return kOk; }
    /// The input has ended: delivers, once, the frames that were only waiting for what follows them. `view` holds just
    /// the bytes that the last call kept, from position 0; what is not consumed now stays for later input.
    virtual int FlushBuffer(CLogicData& /*view*/, IFrameCallBack& /*sink*/) { return kOk; }
    /// Never called during ParseData.
    virtual int SetEncryptKey(int /*keyType*/, ByteSpan /*key*/) { return kOk; }
    /// The view was emptied. Scan positions and half-built frames go with it; codec knowledge, counters and keys stay.
    virtual void OnClear() = 0;
};

/// One parse call over the next chunk.
inline int FeedAnalyzer(IStreamAnalzyer& analyzer, CLogicData& view, ByteSpan chunk, IFrameCallBack& sink)
{
    const int result = view.SetData(chunk);
    return result == kOk ? analyzer.ParseData(view, sink) : result;
}

/// The flush that ends a series of parse calls; the last chunk need not exist any more.
inline int FlushAnalyzer(IStreamAnalzyer& analyzer, CLogicData& view, IFrameCallBack& sink)
{
    view.CommitTail();
    return analyzer.FlushBuffer(view, sink);
}

} // namespace Tovra::Vexil
