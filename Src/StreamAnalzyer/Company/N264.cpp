#include "StreamAnalzyer/Company/N264.h"

#include "AVTool/SampleFormat.h"
#include "ESParse/StartCode.h"
#include "Tools/ByteReader.h"
#include "Tools/Log.h"

#include <algorithm>

namespace Tovra::Vexil {
namespace {

/// How far before its unit a length field begins.
constexpr size_t kFieldDistance = 4;
/// The first bit of a slice header is set when first_mb_in_slice is 0.
constexpr uint8_t kFirstSliceBit = 0x80;
constexpr size_t kRuvuSpsSize = 16;

/// Opens the Liyuan layouts that have 32-bit fields; a count of units follows it.
constexpr uint32_t kLiyuanMarker = 0xFFFFFFFF;
constexpr size_t kLiyuanProbeSize = 16;

uint8_t FirstHeaderByte(ByteSpan data, size_t startCodePos)
{
    return data[startCodePos + kStartCodeSize + 1];
}

/// The Liyuan layout that begins at `origin` and has a length field before each start code.
int ParseN264_1(ByteSpan frame, size_t origin, CByteBuffer& out)
{
    const int width = LoadBE32(&frame[origin]) == kLiyuanMarker ? 4 : 2;
    return AppendN264Units(frame, origin + 2 * width, out, [=](size_t pos, int nalType) -> N264Unit {
        // Further slices of a picture have a start code of three bytes.
        const size_t start = H264::IsSlice(nalType) && FirstHeaderByte(frame, pos) < kFirstSliceBit ? pos : pos - 1;
        const uint8_t* field = &frame[start - kFieldDistance];
        const size_t length = width == 4 ? LoadLE32(field) : LoadLE16(field);
        if (length > frame.size() - start)
            VX_LOG(kLogWarning, "all nals's size(%d) is more than the frame's size(%d)!",
                   static_cast<int>(start - origin + length), static_cast<int>(frame.size() - origin));
        if (length == 0)
            VX_LOG(kLogWarning, "the NAL size is 0! LengthField's size is %d", width);
        return {start, length};
    });
}

/// The Liyuan layout without start codes: behind the marker a count, then each unit as a length and padded bytes.
int ParseN264_2(CByteReader reader, CByteBuffer& out)
{
    uint32_t count = 0;
    if (!reader.Skip(sizeof kLiyuanMarker) || !reader.ReadUInt32(count))
        return kErrBadFormat;

    for (uint32_t length = 0; count != 0 && reader.ReadUInt32(length); --count) {
        const ByteSpan unit = reader.Rest().first(std::min<size_t>(length, reader.Remaining()));
        if (unit.empty()) {
            VX_LOG(kLogError, "NAL size is 0!");
            return kErrBadFormat;
        }
        if (out.Append(kAnnexBStartCode) != kOk || out.Append(unit) != kOk)
            return kErrOutOfMemory;
        if (!reader.Skip((unit.size() + 3) / 4 * 4))
            break;
    }
    return kOk;
}

} // namespace

int ExtractN264Nalus(ByteSpan data, CByteBuffer& out)
{
    return AppendN264Units(data, 1, out, [data](size_t pos, int nalType) -> N264Unit {
        const size_t start = pos - 1;
        if (data[start] != 0)
            return {};
        if (nalType == H264::kNalSps)
            return {start, kRuvuSpsSize};
        // Further slices of a picture have a start code of three bytes; the zero before it ends the length field.
        const bool further = H264::IsSlice(nalType) && FirstHeaderByte(data, pos) <= kFirstSliceBit;
        const size_t distance = kFieldDistance - further;
        return start < distance ? N264Unit{} : N264Unit{start, size_t{LoadLE16(&data[start - distance])} + further};
    });
}

int ParseN264_New(ByteSpan frame, size_t payloadPos, CByteBuffer& out)
{
    const auto startCodeAt = [frame](size_t pos) { return LoadBE32(&frame[pos]) == kLongStartCode; };
    for (size_t i = payloadPos; i + kLiyuanProbeSize < frame.size(); ++i) {
        if (LoadBE32(&frame[i]) == kLiyuanMarker) {
            return startCodeAt(i + 12) ? ParseN264_1(frame, i, out) : ParseN264_2(CByteReader(frame.subspan(i)), out);
        }
        // The first unit begins 8 bytes into the layout. What looks like a start code before it is part of the lead-in.
        if (startCodeAt(i)) {
            const size_t firstUnit = startCodeAt(i + 7) ? i + 7 : startCodeAt(i + 6) ? i + 6 : i;
            return ParseN264_1(frame, firstUnit - 8, out);
        }
    }
    VX_LOG(kLogWarning, "this format is not support!");
    return kErrBadFormat;
}

} // namespace Tovra::Vexil
