/*
 * Reads SVAC sequence headers and slice headers. Parse finds the first slice and the last sequence
 * header before it, fills the frame from them, and covers gaps with the size and rate remembered
 * from earlier calls. ParseSPS and ParseSlice form a second path, which is linked by the
 * progressive flag: ParseSPS stores it and ParseSlice needs it to know which fields are present.
 * Parse does not touch that flag.
 */
#include "ESParse/SvacESParser.h"

namespace Tovra::Vexil {

using namespace Svac;

namespace {

constexpr uint8_t kTwoByteHeaderBit = 0x01;
constexpr uint32_t kMacroblockSize = 16;
/// Doubled, a size of so many macroblocks still fits an int.
constexpr uint32_t kMaxMacroblocks = INT32_MAX / (2 * kMacroblockSize);

/// By slice_type.
constexpr int kSliceTypes[] = {kSubtypeP, kSubtypeB, kSubtypeI, kSubtypeP, kSubtypeB, kSubtypeI};

/// A height that encoders round up and do not crop.
struct PaddedSize {
    int width;
    int codedHeight;
    int height;
};
// Matched before any doubling, so a doubled 1920x1088 header comes out as 3840x2160.
constexpr PaddedSize kPaddedSizes[] = {{1920, 1088, 1080}, {1280, 736, 720}};

struct SequenceHeader {
    int width = 0; ///< Like `height`, 0 when the header ends before it.
    int height = 0;
    bool progressive = false;
    bool doubled = false;
    std::optional<int> rate;
};

// The code holds the count less one: 119 gives 120 macroblocks, or 1920 samples. The limit also
// keeps the increment from wrapping; a count beyond it gives 0.
int ReadDimension(BitReader& bits)
{
    const uint32_t macroblocksMinus1 = bits.ReadUE();
    return macroblocksMinus1 < kMaxMacroblocks ? static_cast<int>((macroblocksMinus1 + 1) * kMacroblockSize) : 0;
}

SequenceHeader ReadSequenceHeader(ByteSpan payload)
{
    ParameterSetReader bits(payload);
    bits.SkipBits(8 + 8); // profile, level
    bits.ReadUE();        // parameter set id
    bits.SkipBits(2);     // chroma format
    SkipCodes(bits, 2);   // bit depths

    SequenceHeader header;
    header.width = ReadDimension(bits);
    header.height = ReadDimension(bits);
    // An incomplete size voids the whole header. Data that ends later costs only the fields it
    // cuts off.
    if (bits.Overran())
        return {};
    header.progressive = bits.ReadBit();
    bits.SkipBits(1);
    header.doubled = bits.ReadBit() && !bits.Overran();

    const bool hasVui = bits.ReadBit();
    if (hasVui && bits.ReadBit()) {
        const uint32_t unitsInTick = bits.ReadBits(32);
        const uint32_t timeScale = bits.ReadBits(32);
        if (!bits.Overran())
            header.rate = RateFromTiming(timeScale, unitsInTick);
    }
    return header;
}

/// Writes the size to show, and the rate where the header has one.
void ParseSequenceHeader(const ESUnit& unit, FrameInfo& frame)
{
    // The header's lowest bit announces a second header byte, which has to be skipped before the
    // payload. The test for an empty rest keeps the subspan within bounds.
    const bool twoByteHeader = (unit.code & kTwoByteHeaderBit) != 0 && !unit.rest.empty();
    SequenceHeader header = ReadSequenceHeader(unit.rest.subspan(twoByteHeader ? 1 : 0));
    if (header.width == 0 || header.height == 0)
        return;
    for (const PaddedSize& size : kPaddedSizes) {
        if (header.width == size.width && header.height == size.codedHeight)
            header.height = size.height;
    }
    const int scale = header.doubled ? 2 : 1;
    frame.width = header.width * scale;
    frame.height = header.height * scale;
    if (header.rate)
        frame.rate = *header.rate;
}

// The stored unit views the caller's data, so it must not outlive that data.
struct Picture {
    int type = kSubtypeUnknown;
    std::optional<ESUnit> sequenceHeader; ///< The last one before the first slice.
};

Picture FindPicture(ByteSpan data)
{
    Picture picture;
    for (const ESUnit unit : ESUnits(data)) {
        const int nalType = NalType(unit.code);
        // A slice code with nothing behind it does not end the search, though HasPicture counts
        // it.
        if (IsSlice(nalType) && !unit.rest.empty()) {
            picture.type = IsKeySlice(nalType) ? kSubtypeI : kSubtypeP;
            break;
        }
        if (nalType == kNalSequenceHeader)
            picture.sequenceHeader = unit;
    }
    return picture;
}

} // namespace

int CSvacESParser::Parse(ByteSpan data, FrameInfo& frame)
{
    const Picture picture = FindPicture(data);
    if (picture.sequenceHeader)
        ParseSequenceHeader(*picture.sequenceHeader, frame);
    frame.framesubtype = picture.type;

    // A rate that the caller put in the frame is remembered just like one from a header. A rate of
    // 0 from either is replaced by the last one known, at first the default.
    if (frame.rate != 0)
        m_rate = frame.rate;
    frame.rate = m_rate;

    // The two members are set together and only from a complete size, so testing the width alone
    // is enough below.
    if (frame.width != 0 && frame.height != 0) {
        m_width = frame.width;
        m_height = frame.height;
    } else if (m_width != 0) {
        frame.width = m_width;
        frame.height = m_height;
    }
    return 0;
}

int CSvacESParser::GetFrameType(ByteSpan data)
{
    return FindPicture(data).type == kSubtypeI ? kSubtypeI : kSubtypeP;
}

bool CSvacESParser::HasPicture(ByteSpan data)
{
    return AnyUnit(data, [](const ESUnit& unit) { return IsSlice(NalType(unit.code)); });
}

// The range takes in more than slices: a sequence header, type 7, also counts as a start.
bool CSvacESParser::IsFrameStart(ByteSpan data)
{
    return AnyUnit(data, [](const ESUnit& unit) {
        const int nalType = NalType(unit.code);
        return nalType >= kNalSlice && nalType <= kNalLastPictureStart;
    });
}

// Call this before ParseSlice for the slices that depend on the header. The size is neither
// doubled nor corrected for padding as it is in Parse.
SpsParam CSvacESParser::ParseSPS(ByteSpan payload)
{
    const SequenceHeader header = ReadSequenceHeader(payload);
    m_progressive = header.progressive;
    const int rate = header.rate.value_or(0);
    return {.width = header.width, .height = header.height, .rate = rate != 0 ? rate : kDefaultFrameRate};
}

SliceParam CSvacESParser::ParseSlice(const ESUnit& unit) const
{
    SliceHeaderReader bits(unit.rest);
    SliceParam slice;
    bits.ReadUE(); // parameter set id
    slice.frame_num = bits.ReadBits(8);
    // Key slices carry one more code here; leaving it unread would shift every field behind it.
    if (IsKeySlice(NalType(unit.code)))
        bits.ReadUE(); // key picture id
    // Field flags are present only in streams that are not progressive, so a stale flag would
    // misplace the address and type that follow.
    slice.picstruct = m_progressive ? kPictureFrame : ReadFieldFlags(bits);
    slice.first_mb_in_slice = bits.ReadUE();
    slice.slice_type = bits.ReadUE();
    slice.type = slice.slice_type < std::size(kSliceTypes) ? kSliceTypes[slice.slice_type] : kSubtypeUnknown;
    return slice;
}

} // namespace Tovra::Vexil
