#pragma once

#include "Records/FrameInfo.h"

namespace Tovra::Vexil {

/// Reads the headers of one video elementary stream. A parser serves one stream and remembers its parameter sets.
class CESParser {
public:
    virtual ~CESParser() = default;

    /// Writes `framesubtype`, `rate`, `width`, `height` and `picstruct` from the payload of one frame, or from earlier
    /// frames where it carries none. 0, or negative when the headers cannot be read.
    virtual int Parse(ByteSpan data, FrameInfo& frame) = 0;
    /// kSubtypeI, kSubtypeP, kSubtypeB or kSubtypeUnknown.
    virtual int GetFrameType(ByteSpan data) = 0;
    /// Whether Parse always writes `framesubtype`, which then makes a GetFrameType before it wasted work.
    virtual bool ParseWritesFrameType() const { return false; }
    virtual int GetEncodeType() const = 0;
    /// Whether the data holds the start of a coded picture.
    virtual bool HasPicture(ByteSpan data) = 0;
    /// Whether the data begins a new picture.
    virtual bool IsFrameStart(ByteSpan data) = 0;
};

} // namespace Tovra::Vexil
