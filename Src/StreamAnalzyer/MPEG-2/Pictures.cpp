#include "StreamAnalzyer/MPEG-2/Pictures.h"

#include "ESParse/H264ESParser.h"
#include "ESParse/H265ESParser.h"
#include "ESParse/MPEG2ESParser.h"
#include "ESParse/MPEG4ESParser.h"
#include "ESParse/SvacESParser.h"

namespace Tovra::Vexil {
namespace {

/// The fields of a frame are of opposite parity and have the same number.
struct PictureId {
    int picstruct;
    uint32_t number; ///< frame_num or temporal_reference.
};

std::optional<PictureId> ReadH264Id(const CH264ESParser& parser, ByteSpan data)
{
    // The most that the header of a first slice takes up to bottom_field_flag, with emulation bytes.
    constexpr size_t kIdSize = 8;
    for (const ESUnit unit : ESUnits(data)) {
        if (H264::BeginsPicture(unit) && unit.rest.size() >= kIdSize) {
            const SliceParam slice = parser.ParseSlice(unit.rest);
            return PictureId{slice.picstruct, slice.frame_num};
        }
    }
    return std::nullopt;
}

std::optional<PictureId> ReadMPEG2Id(ByteSpan data)
{
    constexpr int kTemporalReferenceBits = 10;
    const int picstruct = CMPEG2ESParser::GetPicStruct(data);
    for (const ESUnit unit : ESUnits(data)) {
        if (unit.code == MPEG2::kPicture && picstruct != kPictureUnknown)
            return PictureId{picstruct, BitReader(unit.rest).ReadBits(kTemporalReferenceBits)};
    }
    return std::nullopt;
}

bool MayBeOneFrame(std::optional<PictureId> first, std::optional<PictureId> second)
{
    return !first || !second ||
           ((first->picstruct ^ second->picstruct) == kPictureFrame && first->number == second->number);
}

bool HasH264Sps(ByteSpan data)
{
    return AnyUnit(data, [](const ESUnit& unit) { return H264::NalType(unit.code) == H264::kNalSps; });
}

/// A predicted picture is parsed with its key frame's structure, which gives way only to a single field.
int ChooseH264Structure(int parsed, int slices)
{
    return parsed != kPictureUnknown || IsSingleField(slices) ? slices : parsed;
}

int GetH264Structure(const CH264ESParser& parser, ByteSpan data)
{
    int picstruct = kPictureUnknown;
    for (const ESUnit unit : ESUnits(data)) {
        if (H264::IsSlice(H264::NalType(unit.code)))
            picstruct |= parser.ParseSlice(unit.rest).picstruct;
        if (picstruct == kPictureFrame)
            break;
    }
    return picstruct;
}

bool BeginsH265Picture(const ESUnit& unit)
{
    return H265::NalType(unit.code) == H265::kNalDelimiter || H265::BeginsFrame(unit);
}

bool BeginsMPEG4Picture(const ESUnit& unit)
{
    return unit.code == MPEG4::kVisualObjectSequence || unit.code == MPEG4::kVop;
}

Boundary FindH264Boundary(ByteSpan payload)
{
    for (const ESUnit unit : ESUnits(payload)) {
        const int nalType = H264::NalType(unit.code);
        if (nalType == H264::kNalSps || nalType == H264::kNalPps)
            return Boundary::Sequence;
        if (H264::IsSlice(nalType))
            return IsFirstSlice(unit.rest) ? Boundary::Picture : Boundary::None;
    }
    return Boundary::None;
}

/// Only a unit at the very front counts, behind a start code of three or four bytes.
bool IsSvacFrameStart(ByteSpan payload)
{
    constexpr size_t kMinSize = 5;
    constexpr int kNalSupplement = 6;
    if (payload.size() < kMinSize)
        return false;
    const size_t pos = FindStartCode(payload.first(kMinSize - 1));
    if (pos > 1 || payload[0] != 0)
        return false;
    const uint8_t header = payload[pos + kStartCodeSize];
    const int nalType = Svac::NalType(header);
    return (header & kNalForbiddenBit) == 0 && nalType >= Svac::kNalSlice && nalType < Svac::kNalLastPictureStart &&
           nalType != kNalSupplement;
}

} // namespace

Boundary FindMPEG2Boundary(ByteSpan payload)
{
    for (const ESUnit unit : ESUnits(payload)) {
        if (unit.code == MPEG2::kSequenceHeader || unit.code == MPEG2::kGroupOfPictures)
            return Boundary::Sequence;
        if (unit.code == MPEG2::kPicture)
            return Boundary::Picture;
    }
    return Boundary::None;
}

bool BeginsTSPicture(int encodeType, ByteSpan front)
{
    switch (encodeType) {
    case kEncodeH264:
        return AnyUnit(front, H264::BeginsFrame);
    case kEncodeMPEG2:
        return FindMPEG2Boundary(front) != Boundary::None;
    case kEncodeH265:
        return AnyUnit(front, BeginsH265Picture);
    case kEncodeMPEG4:
        return AnyUnit(front, BeginsMPEG4Picture);
    default:
        return false;
    }
}

Boundary FindPSBoundary(CESParser& parser, ByteSpan payload)
{
    switch (parser.GetEncodeType()) {
    case kEncodeH264:
        return FindH264Boundary(payload);
    case kEncodeMPEG2:
        return FindMPEG2Boundary(payload);
    case kEncodeSVAC:
        return IsSvacFrameStart(payload) ? Boundary::Picture : Boundary::None;
    default:
        return parser.IsFrameStart(payload) ? Boundary::Picture : Boundary::None;
    }
}

bool HoldsPicture(CESParser& parser, ByteSpan bytes)
{
    // The MPEG-2 parser is content with a sequence header, which some recorders send in a packet of its own.
    if (parser.GetEncodeType() == kEncodeMPEG2)
        return AnyUnit(bytes, [](const ESUnit& unit) { return unit.code == MPEG2::kPicture; });
    return parser.HasPicture(bytes);
}

int GetPictureStructure(CESParser& parser, ByteSpan data, int parsed)
{
    if (parser.GetEncodeType() == kEncodeMPEG2 && IsSingleField(parsed))
        return CMPEG2ESParser::GetPicStruct(data);
    if (parser.GetEncodeType() != kEncodeH264)
        return parsed;
    return ChooseH264Structure(parsed, GetH264Structure(static_cast<const CH264ESParser&>(parser), data));
}

void ReadPictureHeaders(CESParser& parser, ByteSpan data, FrameInfo& frame)
{
    parser.Parse(data, frame);
    // Where the parse has read what the two questions below read again, its answers serve.
    if (parser.GetEncodeType() == kEncodeH264) {
        if (const auto& slices = static_cast<const CH264ESParser&>(parser).LastParse(); slices.current) {
            frame.picstruct = ChooseH264Structure(frame.picstruct, slices.picstruct);
            frame.framesubtype = slices.firstType;
            return;
        }
    }
    if (parser.GetEncodeType() == kEncodeH265 && static_cast<const CH265ESParser&>(parser).WouldReadAlike())
        return;
    frame.picstruct = GetPictureStructure(parser, data, frame.picstruct);
    frame.framesubtype = parser.GetFrameType(data);
}

bool MayCompleteField(CESParser& parser, ByteSpan field, ByteSpan front)
{
    if (parser.GetEncodeType() == kEncodeMPEG2)
        return FindMPEG2Boundary(front) != Boundary::Sequence && MayBeOneFrame(ReadMPEG2Id(field), ReadMPEG2Id(front));
    if (parser.GetEncodeType() != kEncodeH264)
        return true;

    // Each field is an access unit with a delimiter, SEI and perhaps a PPS of its own. An SPS can only be a repetition.
    if (HasH264Sps(front) && !HasH264Sps(field))
        return false;
    const auto& h264 = static_cast<const CH264ESParser&>(parser);
    return MayBeOneFrame(ReadH264Id(h264, field), ReadH264Id(h264, front));
}

} // namespace Tovra::Vexil
