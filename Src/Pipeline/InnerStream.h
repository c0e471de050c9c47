#pragma once

#include "Pipeline/StreamAnalzyer.h"

#include <memory>

namespace Tovra::Vexil {

/// A stream inside another format's payloads: its analyzer, with a view of its own. Each Feed ends the life of the
/// frames of the one before, so the outer analyzer passes them on through KeepFrameBytes.
class CInnerStream {
public:
    explicit operator bool() const { return m_analyzer != nullptr; }
    IStreamAnalzyer& Analyzer() { return *m_analyzer; }

    /// Replaces the analyzer and starts with no bytes.
    int Open(std::unique_ptr<IStreamAnalzyer> analyzer);

    // These do nothing before Open.
    int Feed(ByteSpan bytes, IFrameCallBack& sink);
    int Flush(IFrameCallBack& sink);
    void Clear();

private:
    std::unique_ptr<IStreamAnalzyer> m_analyzer;
    CLogicData m_view;
};

/// Points `frame` at copies of its bytes in `copies`; a body that lies inside the frame stays inside its copy.
[[nodiscard]] int KeepFrameBytes(FrameInfo& frame, CBlockList& copies);

/// The position of the body in `framedata`, if it lies there.
std::optional<uint32_t> BodyOffset(const FrameInfo& frame);

} // namespace Tovra::Vexil
