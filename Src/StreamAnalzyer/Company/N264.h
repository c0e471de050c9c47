#pragma once

// "N264" is H.264 with a length field in front of each unit. Each maker lays it out in its own way; these append the
// plain units to `out`, which must not hold their input, and return kOk, kErrOutOfMemory or the code they name.

#include "ESParse/H264ESParser.h"
#include "ESParse/StartCode.h"
#include "Tools/ByteBuffer.h"

#include <algorithm>

namespace Tovra::Vexil {

/// A run of `length` bytes, which may reach past the data; none when it is 0.
struct N264Unit {
    size_t start = 0;
    size_t length = 0;
};

/// Appends what `locate(pos, nalType)` makes of each slice or parameter set whose 00 00 01 is at `pos`, cut to the
/// data, and goes on behind it. Two bytes follow each start code that is offered.
template <class Locate>
int AppendN264Units(ByteSpan data, size_t from, CByteBuffer& out, Locate locate)
{
    for (size_t pos = FindStartCode(data, from); pos + kStartCodeSize + 2 <= data.size();) {
        const int nalType = H264::NalType(data[pos + kStartCodeSize]);
        const bool wanted = H264::IsSlice(nalType) || nalType == H264::kNalSps || nalType == H264::kNalPps;
        const N264Unit unit = wanted ? locate(pos, nalType) : N264Unit{};
        const ByteSpan bytes = data.subspan(unit.start, std::min(unit.length, data.size() - unit.start));
        if (const int result = out.Append(bytes); result != kOk)
            return result;
        pos = FindStartCode(data, std::max(pos + 1, unit.start + bytes.size()));
    }
    return kOk;
}

/// The layout of Ruvu's "SVH4" entries and of ASF's "N264" streams.
int ExtractN264Nalus(ByteSpan data, CByteBuffer& out);

/// Liyuan's layouts, told apart by content; kErrBadFormat for none of them. The payload runs from `payloadPos` to the
/// end of `frame`. Its first length field may lie up to 9 bytes earlier, in the frame's header.
int ParseN264_New(ByteSpan frame, size_t payloadPos, CByteBuffer& out);

} // namespace Tovra::Vexil
