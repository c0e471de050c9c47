#pragma once

#include "ESParse/MPEG4ESParser.h"
#include "StreamAnalzyer/Native/KXOldSubStream.h"

namespace Tovra::Vexil {

/// KXPT: each MPEG-4 picture behind "KXPT" and its little-endian length, with audio frames between the pictures.
class CKXPTStream final : public CKXOldSubStream {
public:
    static constexpr int kLengthPos = 4; ///< Behind "KXPT".
    static constexpr int kHeaderSize = 8;

    int GetStreamType() const override { return kStreamKXPT; }

private:
    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    void DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;
    void ReadPicture(ByteSpan payload, FrameInfo& frame);

    CMPEG4ESParser m_parser;
};

} // namespace Tovra::Vexil
