#pragma once

// The pictures in PES payloads, for program and transport streams. Interlaced video may be coded as field pictures,
// two of which make one frame.

#include "ESParse/ESParser.h"

namespace Tovra::Vexil {

/// What a payload begins.
enum class Boundary {
    None,
    Picture, ///< A new picture, which may be a second field.
    Sequence ///< Headers that stand only before a new frame.
};

Boundary FindMPEG2Boundary(ByteSpan payload);

/// Whether the bytes are more than headers.
bool HoldsPicture(CESParser& parser, ByteSpan bytes);

constexpr bool IsSingleField(int picstruct)
{
    return picstruct == kPictureTopField || picstruct == kPictureBottomField;
}

/// The structures of all pictures in `data` together. `parser` has just parsed it and found `parsed`, which for MPEG-2
/// is only the first picture's, and for a predicted H.264 picture the last key frame's.
int GetPictureStructure(CESParser& parser, ByteSpan data, int parsed);

/// Parses the headers of the pictures in `data` into `frame`, with the type of the first one and the structure of all.
void ReadPictureHeaders(CESParser& parser, ByteSpan data, FrameInfo& frame);

/// Whether the picture that begins with `front` can be the partner of the single field in `field`, which `parser` has
/// just parsed. `front` may end before it tells.
bool MayCompleteField(CESParser& parser, ByteSpan field, ByteSpan front);

} // namespace Tovra::Vexil
