#pragma once

#include "ESParse/ESParser.h"

namespace Tovra::Vexil {

/// Reads the picture header of Sorenson H.263, the video codec 2 of FLV.
class CFLV1ESParser final : public CESParser {
public:
    /// Always -1: callers read the frame. A disposable inter picture has the subtype of a B picture.
    int Parse(ByteSpan data, FrameInfo& frame) override;
    /// The type of the picture that was parsed last.
    int GetFrameType(ByteSpan) override { return m_pictureType; }
    int GetEncodeType() const override { return kEncodeFLV1; }
    bool HasPicture(ByteSpan data) override;
    bool IsFrameStart(ByteSpan) override { return true; }

private:
    int m_pictureType = kSubtypeUnknown;
};

} // namespace Tovra::Vexil
