/*
 * Reads the picture header from its fixed bit positions and keeps the picture type for a later
 * GetFrameType.
 */
#include "ESParse/FLV1ESParser.h"

#include "Tools/BitReader.h"

namespace Tovra::Vexil {

namespace {

constexpr int kPictureStartCodeBits = 17;
constexpr uint32_t kPictureStartCode = 1;

/// A fixed size, or the width of the two fields that follow with it.
struct PictureSize {
    int fieldBits;
    int width;
    int height;
};

constexpr PictureSize kPictureSizes[8] = {{8, 0, 0},    {16, 0, 0},    {0, 352, 288}, {0, 176, 144},
                                          {0, 128, 96}, {0, 320, 240}, {0, 160, 120}, {0, 0, 0}};

} // namespace

int CFLV1ESParser::Parse(ByteSpan data, FrameInfo& frame)
{
    BitReader bits(data);
    // Skips 30 bits, which leaves the reader at the three-bit size code.
    bits.SkipBits(kPictureStartCodeBits + 5 + 8); // and the version and the temporal reference
    const PictureSize& size = kPictureSizes[bits.ReadBits(3)];
    // Code 0 with fields 160 and 120 gives 160x120 from 8 bits each; code 2 reads no field and
    // gives 352x288.
    const int width = size.fieldBits != 0 ? static_cast<int>(bits.ReadBits(size.fieldBits)) : size.width;
    const int height = size.fieldBits != 0 ? static_cast<int>(bits.ReadBits(size.fieldBits)) : size.height;
    m_pictureType = static_cast<int>(bits.ReadBits(2));
    frame.rate = kDefaultFrameRate;
    if (bits.Overran()) {
        // A header cut short leaves the frame's type and size as they were, and forgets the last
        // picture's type.
        m_pictureType = kSubtypeUnknown;
        return -1;
    }
    frame.framesubtype = m_pictureType;
    frame.width = width;
    frame.height = height;
    return -1;
}

bool CFLV1ESParser::HasPicture(ByteSpan data)
{
    BitReader bits(data);
    return bits.ReadBits(kPictureStartCodeBits) == kPictureStartCode && !bits.Overran();
}

} // namespace Tovra::Vexil
