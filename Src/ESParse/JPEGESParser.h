#pragma once

#include "ESParse/ESParser.h"

namespace Tovra::Vexil {

/// JPEG and Motion JPEG, where every frame is one whole key picture.
class CJPEGESParser final : public CESParser {
public:
    /// Writes nothing: the size is left to GetPicSize.
    int Parse(ByteSpan, FrameInfo&) override { return -1; }
    int GetFrameType(ByteSpan) override { return kSubtypeI; }
    int GetEncodeType() const override { return kEncodeJPEG; }
    bool HasPicture(ByteSpan) override { return true; }
    bool IsFrameStart(ByteSpan) override { return true; }

    /// The size in the first frame header of the image.
    static bool GetPicSize(ByteSpan data, int& width, int& height);
};

} // namespace Tovra::Vexil
