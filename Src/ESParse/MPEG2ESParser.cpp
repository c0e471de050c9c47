/*
 * Reads size, rate, picture type and field structure from the headers that precede the slices of
 * MPEG-2 data. Parse keeps size and rate in members, so a picture without a sequence header is
 * described by the last accepted one. GetFrameType and GetPicStruct take their answers straight
 * from the data and need no earlier Parse.
 */
#include "ESParse/MPEG2ESParser.h"

#include "ESParse/StartCode.h"
#include "Tools/BitReader.h"

namespace Tovra::Vexil {

using namespace MPEG2;

namespace {

constexpr uint32_t kSequenceExtension = 1;
constexpr uint32_t kPictureCodingExtension = 8;
/// Both f_codes of a direction in which the picture is not predicted.
constexpr uint32_t kUnusedFCodes = 0xFF;
constexpr int kSizeBits = 12;

/// By frame_rate_code, truncated; 0 is not accepted. Codes 9 to 12 are not standard, but encoders write them.
constexpr int kFrameRates[16] = {0, 23, 24, 25, 29, 30, 50, 59, 60, 15, 5, 10, 12};

/// By picture_coding_type.
constexpr int kPictureTypes[] = {kSubtypeUnknown, kSubtypeI, kSubtypeP, kSubtypeB};

bool IsSlice(uint8_t code)
{
    return code >= kFirstSlice && code <= kLastSlice;
}

int WithSizeExtension(int size, uint32_t extension)
{
    // The extension supplies bits 12 and 13: a size of 3584 with extension 1 becomes 4096 + 3584 =
    // 7680.
    return size | static_cast<int>(extension << kSizeBits);
}

} // namespace

int CMPEG2ESParser::Parse(ByteSpan data, FrameInfo& frame)
{
    // Code of the last unit handled below, by which ReadExtension checks that an extension
    // directly follows its header. Units that reach the default case leave it unchanged.
    int previousCode = -1;
    for (const ESUnit unit : ESUnits(data)) {
        if (IsSlice(unit.code))
            return 0;
        int result = 0;
        switch (unit.code) {
        case kSequenceHeader:
            result = ReadSequenceHeader(unit.rest);
            break;
        case kExtension:
            result = ReadExtension(unit.rest, previousCode, frame);
            break;
        case kPicture:
        case kUserData:
            // Any sequence extension has been applied by now, so the size is complete.
            DescribeSequence(frame);
            break;
        default:
            continue;
        }
        if (result != 0)
            return result;
        previousCode = unit.code;
    }
    return kNoSlice;
}

void CMPEG2ESParser::DescribeSequence(FrameInfo& frame) const
{
    frame.width = m_width;
    frame.height = m_height;
    frame.rate = m_rate;
}

int CMPEG2ESParser::ReadSequenceHeader(ByteSpan payload)
{
    BitReader bits(payload);
    const int width = static_cast<int>(bits.ReadBits(kSizeBits));
    const int height = static_cast<int>(bits.ReadBits(kSizeBits));
    if (width == 0 || height == 0)
        return kBadSize;
    if (bits.ReadBits(4) == 0)
        return kBadAspectRatio;
    // Four bits cannot exceed the 16 entries. The unlisted codes 13 to 15 are 0 and are rejected
    // like code 0.
    const int rate = kFrameRates[bits.ReadBits(4)];
    if (rate == 0)
        return kBadFrameRate;
    // Stored only after all checks, so a rejected header leaves the former sequence in force.
    m_width = width;
    m_height = height;
    m_rate = rate;
    return 0;
}

int CMPEG2ESParser::ReadExtension(ByteSpan payload, int previousCode, FrameInfo& frame)
{
    BitReader bits(payload);
    const uint32_t identifier = bits.ReadBits(4);
    if (identifier == kSequenceExtension) {
        // The high bits are merged into the members by OR, which is right only on the plain 12-bit
        // sizes a sequence header has just stored.
        if (previousCode != kSequenceHeader)
            return kMisplacedExtension;
        bits.SkipBits(8 + 1 + 2); // profile_and_level_indication, progressive_sequence, chroma_format
        const uint32_t extensions = bits.ReadBits(2 + 2);
        // Tested before the members change, so a truncated extension does not alter the size.
        if (bits.Overran())
            return kNoSlice;
        m_width = WithSizeExtension(m_width, extensions >> 2);
        m_height = WithSizeExtension(m_height, extensions & 3);
    } else if (identifier == kPictureCodingExtension) {
        if (previousCode != kPicture)
            return kMisplacedExtension;
        const bool forward = bits.ReadBits(8) != kUnusedFCodes;
        const bool backward = bits.ReadBits(8) != kUnusedFCodes;
        bits.SkipBits(2); // intra_dc_precision
        const uint32_t structure = bits.ReadBits(2);
        if (bits.Overran())
            return kNoSlice;
        // Backward is tested first because a B picture may use both directions.
        frame.framesubtype = backward ? kSubtypeB : forward ? kSubtypeP : kSubtypeI;
        frame.picstruct = static_cast<int>(structure);
    }
    return 0;
}

int CMPEG2ESParser::GetFrameType(ByteSpan data)
{
    for (const ESUnit unit : ESUnits(data)) {
        if (IsSlice(unit.code))
            break;
        if (unit.code == kPicture) {
            BitReader bits(unit.rest);
            bits.SkipBits(10); // temporal_reference
            const uint32_t codingType = bits.ReadBits(3);
            return codingType < std::size(kPictureTypes) ? kPictureTypes[codingType] : kSubtypeUnknown;
        }
    }
    return kSubtypeUnknown;
}

int CMPEG2ESParser::GetPicStruct(ByteSpan data)
{
    int picstruct = kPictureUnknown;
    for (const ESUnit unit : ESUnits(data)) {
        BitReader bits(unit.rest);
        if (unit.code != kExtension || bits.ReadBits(4) != kPictureCodingExtension)
            continue;
        bits.SkipBits(16 + 2); // f_code, intra_dc_precision
        // The fields of a frame can come as two pictures: top is 1 and bottom is 2, which combine
        // to 3, the code of a whole frame.
        picstruct |= static_cast<int>(bits.ReadBits(2));
        if (picstruct == kPictureFrame)
            break;
    }
    return picstruct;
}

bool CMPEG2ESParser::HasPicture(ByteSpan data)
{
    return AnyUnit(data, [](const ESUnit& unit) {
        // Sequence and group headers and the sequence end count as well, so true does not promise
        // a picture header.
        return unit.code == kPicture || unit.code == kFirstSlice || unit.code == kSequenceHeader ||
               unit.code == kSequenceEnd || unit.code == kGroupOfPictures;
    });
}

} // namespace Tovra::Vexil
