#pragma once

#include "FileAnalzyer/ASF/ASFHeaderObject.h"

namespace Tovra::Vexil {

/// Turns a media object as it lies in the file into what a decoder takes. The choice depends on the objects before
/// it, so the parse makes it once and a read by index only applies it again.
class CASFCodecFixer {
public:
    enum class Fixup : uint8_t { None, AdtsHeader, CodecData, ParameterSets, SliceHeader, N264Units };

    explicit CASFCodecFixer(const CASFHeaderObject& header) : m_header(header) {}

    /// For each object in turn.
    Fixup Choose(ByteSpan object, const FrameInfo& frame);
    /// Points `frame` at the result, which is `object`, perhaps changed, or lies in `copies`. What this reads never
    /// changes once `fixup` was chosen, so another thread may call it during the parse.
    [[nodiscard]] int Fix(Fixup fixup, std::span<uint8_t> object, CBlockList& copies, FrameInfo& frame) const;

private:
    Fixup ChooseForH264(ByteSpan object, const FrameInfo& frame);

    const CASFHeaderObject& m_header;
    std::vector<uint8_t> m_parameterSets;
};

} // namespace Tovra::Vexil
