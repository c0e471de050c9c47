/*
 * Supplies the steps that several parsers share: bounding a NAL unit, and reading crop offsets,
 * VUI fields, field flags and timing. The reading functions start at the reader's current bit and
 * leave it behind what they consumed, so callers must follow the order of the syntax. Sizes and
 * rates that are out of range or cut short come out as 0.
 */
#include "ESParse/NalSyntax.h"

#include <algorithm>

namespace Tovra::Vexil {

namespace {

constexpr uint32_t kExtendedSar = 255;

int PositiveOrZero(int64_t value)
{
    return value > 0 && value <= INT32_MAX ? static_cast<int>(value) : 0;
}

int64_t ReadOffsetPair(BitReader& bits)
{
    const int64_t first = bits.ReadUE();
    return first + bits.ReadUE();
}

} // namespace

ByteSpan UpToNextNal(ByteSpan payload, size_t limit)
{
    const ByteSpan front = payload.first(std::min(limit, payload.size()));
    const size_t end = FindStartCode(front);
    // In 65 88 00 00 00 01 the start code is found at index 3; the zero at index 2 belongs to its
    // long form, so two bytes remain.
    const bool hasZeroByte = end > 0 && end < front.size() && front[end - 1] == 0;
    return front.first(hasZeroByte ? end - 1 : end);
}

void SkipCodes(BitReader& bits, int count)
{
    for (int i = 0; i < count; ++i)
        bits.ReadUE();
}

void ReadCroppedSize(BitReader& bits, int64_t codedWidth, int64_t codedHeight, CropUnit unit, int& width, int& height)
{
    const bool cropped = bits.ReadBit();
    // Both width offsets precede the height offsets. A coded height of 1088 with offsets 0 and 4
    // in units of 2 leaves 1080.
    width = PositiveOrZero(codedWidth - (cropped ? unit.x * ReadOffsetPair(bits) : 0));
    height = PositiveOrZero(codedHeight - (cropped ? unit.y * ReadOffsetPair(bits) : 0));
    if (bits.Overran())
        width = height = 0;
}

void SkipVuiPictureFormat(BitReader& bits)
{
    if (bits.ReadBit() && bits.ReadBits(8) == kExtendedSar) // aspect_ratio_info_present_flag, aspect_ratio_idc
        bits.SkipBits(16 + 16);
    if (bits.ReadBit()) // overscan_info_present_flag
        bits.SkipBits(1);
    if (bits.ReadBit()) { // video_signal_type_present_flag
        bits.SkipBits(3 + 1);
        if (bits.ReadBit()) // colour_description_present_flag
            bits.SkipBits(3 * 8);
    }
    if (bits.ReadBit()) // chroma_loc_info_present_flag
        SkipCodes(bits, 2);
}

int ReadFieldFlags(BitReader& bits)
{
    if (!bits.ReadBit())
        return kPictureFrame;
    return bits.ReadBit() ? kPictureBottomField : kPictureTopField;
}

int ReadTiming(BitReader& bits, uint32_t ticksPerFrame)
{
    if (!bits.ReadBit())
        return 0;
    // Held in 64 bits so that the product below cannot wrap. With 1001 units, 2 ticks per frame
    // and a scale of 60000 the rate is 29.
    const uint64_t unitsInTick = bits.ReadBits(32);
    const uint32_t timeScale = bits.ReadBits(32);
    return bits.Overran() ? 0 : RateFromTiming(timeScale, unitsInTick * ticksPerFrame);
}

int RateFromTiming(uint32_t timeScale, uint64_t unitsPerFrame)
{
    return unitsPerFrame != 0 ? PositiveOrZero(static_cast<int64_t>(timeScale / unitsPerFrame)) : 0;
}

void DescribePicture(FrameInfo& frame, int type, int picstruct, const PictureInfo& format)
{
    frame.framesubtype = type;
    frame.picstruct = picstruct;
    frame.rate = format.rate;
    frame.width = format.width;
    frame.height = format.height;
}

} // namespace Tovra::Vexil
