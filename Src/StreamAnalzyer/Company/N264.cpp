#include "StreamAnalzyer/Company/N264.h"

#include "ESParse/StartCode.h"
#include "Tools/ByteOrder.h"

#include <algorithm>

namespace Tovra::Vexil {
namespace {

constexpr int kNalTypeMask = 0x1F;
constexpr int kNalSlice = 1;
constexpr int kNalIdrSlice = 5;
constexpr int kNalSps = 7;
constexpr int kNalPps = 8;

constexpr size_t kLongStartCodeSize = 4;
/// How far before its unit a length field begins.
constexpr size_t kFieldDistance = 4;
/// The first bit of a slice header is set when first_mb_in_slice is 0.
constexpr uint8_t kFirstSliceBit = 0x80;
constexpr size_t kRuvuSpsSize = 16;

bool IsSlice(int nalType)
{
    return nalType == kNalSlice || nalType == kNalIdrSlice;
}

/// A run of `length` bytes, which may reach past the data; none when it is 0.
struct Unit {
    size_t start = 0;
    size_t length = 0;
};

/// Appends what `locate(pos, nalType)` makes of each slice or parameter set whose 00 00 01 is at `pos`. Two bytes
/// follow each start code that is offered.
template <class Locate>
int AppendUnits(ByteSpan data, size_t from, CByteBuffer& out, Locate locate)
{
    for (size_t pos = FindStartCode(data, from); pos + kStartCodeSize + 2 <= data.size();) {
        const int nalType = data[pos + kStartCodeSize] & kNalTypeMask;
        const bool wanted = IsSlice(nalType) || nalType == kNalSps || nalType == kNalPps;
        const Unit unit = wanted ? locate(pos, nalType) : Unit{};
        const ByteSpan bytes = data.subspan(unit.start, std::min(unit.length, data.size() - unit.start));
        if (const int result = out.Append(bytes); result != kOk)
            return result;
        pos = FindStartCode(data, std::max(pos + 1, unit.start + bytes.size()));
    }
    return kOk;
}

} // namespace

int ExtractN264Nalus(ByteSpan data, CByteBuffer& out)
{
    return AppendUnits(data, 1, out, [data](size_t pos, int nalType) -> Unit {
        const size_t start = pos - 1;
        if (data[start] != 0)
            return {};
        if (nalType == kNalSps)
            return {start, kRuvuSpsSize};
        // Further slices of a picture have a start code of three bytes; the zero before it ends the length field.
        const bool further = IsSlice(nalType) && data[start + kLongStartCodeSize + 1] <= kFirstSliceBit;
        const size_t distance = kFieldDistance - further;
        return start < distance ? Unit{} : Unit{start, size_t{LoadLE16(&data[start - distance])} + further};
    });
}

} // namespace Tovra::Vexil
