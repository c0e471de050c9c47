#pragma once

#include "ESParse/ESParser.h"

#include <memory>

namespace Tovra::Vexil {

/// Containers mark only the key frames; the first slice header of an H.264 or H.265 picture tells a B picture from a
/// P picture.
class CBPictureFinder {
public:
    /// Enough of a picture for its first slice header, behind whatever units come before it.
    static constexpr size_t kHeadSize = 256;

    /// Whether `frame` is a P picture whose slice header may call it B.
    static bool MayBeB(const FrameInfo& frame);
    /// Marks `frame` as B when the picture that begins with `head`, in start code form, holds B slices. Only the first
    /// kHeadSize bytes are read. `parameterSets` stand outside the pictures; H.265 slice headers need them.
    void Mark(FrameInfo& frame, ByteSpan head, ByteSpan parameterSets);
    /// Forgets the stream.
    void Reset() { m_parser = nullptr; }

private:
    std::unique_ptr<CESParser> m_parser;
};

} // namespace Tovra::Vexil
