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

/// Where a picture, with the headers before it, begins in the bytes searched.
struct PictureStart {
    Boundary kind = Boundary::None;
    /// Of its first unit, with the zero byte of a four-byte start code of H.264. Below 0 when it began in the bytes
    /// before them.
    ptrdiff_t pos = 0;
    /// Behind the unit that opens the picture itself: the next one begins no earlier. SIZE_MAX when that unit is not
    /// in the bytes.
    size_t resume = SIZE_MAX;

    void Set(Boundary what, ptrdiff_t where)
    {
        kind = what;
        pos = where;
    }
};

/// What stands before the bytes searched, in the same frame.
struct Junction {
    /// The bytes searched begin with so many of the end of the payload before, so that a unit that the edge of the
    /// packets cuts is read whole. What the search of that payload has read whole counts for nothing here, and a
    /// zero byte just before the next payload stays with the one before.
    size_t before = 0;
};

Boundary FindMPEG2Boundary(ByteSpan payload);

// The two containers answer where a picture begins differently. In a transport stream a picture begins only with a
// PES packet, and the test sees no more than the packet's first transport packet holds, which may be nothing but a
// delimiter, SEI or parameter sets: any unit that can open an access unit counts. A PES packet of a program stream may
// begin anywhere in a picture, as recorders cut pictures into several, and the test sees its whole payload: only what
// stands before a new frame alone counts, parameter sets or a first slice, and for SVAC a picture unit at the very
// front. Muxers that fill every pack begin a packet wherever the last one ended, so one payload may hold the end of a
// picture and the start of the next, or several small pictures: for H.264, H.265 and MPEG-2 video the answer says
// where in the payload the access unit begins (H.264 7.4.1.2.3, H.265 7.4.2.4.4); for the others a picture begins
// only with a packet.

/// Whether the PES packet that begins with `front` begins a picture. `front` is the part of the payload that the first
/// transport packet holds, which may be nothing but the picture's headers.
bool BeginsTSPicture(int encodeType, ByteSpan front);
/// The first picture that begins in a PES payload of a program stream at or behind `from`. `from` is 0, or the
/// `resume` of the picture before, which ends where this one begins.
PictureStart FindPSBoundary(CESParser& parser, ByteSpan searched, size_t from = 0, const Junction& junction = {});
/// Whether a picture of the codec may begin in the payload before the one where that shows.
bool SearchesAcrossPackets(int encodeType);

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
