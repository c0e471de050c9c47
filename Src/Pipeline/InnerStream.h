#pragma once

#include "Pipeline/StreamAnalzyer.h"

#include <cstdint>
#include <memory>
#include <optional>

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

/// The position of the body in `framedata`, if it lies there. Inline for every frame's marks: returned from a call, the
/// optional is stored in two parts and loaded whole, which stalls.
inline std::optional<uint32_t> BodyOffset(const FrameInfo& frame)
{
    const uintptr_t offset =
        reinterpret_cast<uintptr_t>(frame.framebody) - reinterpret_cast<uintptr_t>(frame.framedata);
    if (!frame.framedata || offset > frame.framedatalen || frame.framebodylen > frame.framedatalen - offset)
        return std::nullopt;
    return static_cast<uint32_t>(offset);
}

} // namespace Tovra::Vexil
