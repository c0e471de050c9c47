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

/// A zero in front of a start code makes it one of four bytes, which belongs to the unit behind it (H.264 B.1.2). One
/// that ends the bytes before the payload stays with them, unless the start code itself is cut.
ptrdiff_t WithZeroByte(ByteSpan searched, ptrdiff_t pos, const Junction& junction)
{
    const auto at = static_cast<size_t>(pos);
    return pos > 0 && at != junction.before && searched[at - 1] == 0 ? pos - 1 : pos;
}

/// A payload that begins with a start code of four bytes begins the picture with it, as recorders that put each picture
/// in packets of its own have it, whether the codec's own zero byte, or stuffing, goes with the unit behind it or not.
ptrdiff_t AtPayloadStart(ByteSpan searched, ptrdiff_t pos, const Junction& junction)
{
    const auto at = static_cast<size_t>(pos);
    return at == junction.before + 1 && searched[junction.before] == 0 ? pos - 1 : pos;
}

/// What a unit of a NAL stream is to the access units around it.
enum class UnitRole {
    Other,
    Leading,  ///< Stands only before the slices of an access unit.
    Sequence, ///< A parameter set: leading, and a sure sign that a new access unit begins.
    FirstSlice,
    Slice,
};

UnitRole SliceRole(ByteSpan header)
{
    // A header that the packet's end cuts off tells nothing; the unit is read again with the next packet.
    if (header.empty())
        return UnitRole::Other;
    return IsFirstSlice(header) ? UnitRole::FirstSlice : UnitRole::Slice;
}

UnitRole H264Role(const ESUnit& unit)
{
    // Prefix units, subset sequence and depth parameter sets, and the reserved types up to 18 lead too.
    constexpr int kNalPrefix = 14;
    constexpr int kNalLastLeading = 18;
    const int nalType = H264::NalType(unit.code);
    if (H264::IsSlice(nalType))
        return SliceRole(unit.rest);
    if (nalType == H264::kNalSps || nalType == H264::kNalPps)
        return UnitRole::Sequence;
    return H264::LeadsAccessUnit(nalType) || (nalType >= kNalPrefix && nalType <= kNalLastLeading) ? UnitRole::Leading
                                                                                                   : UnitRole::Other;
}

UnitRole H265Role(const ESUnit& unit)
{
    constexpr int kNalPrefixSei = 39;
    const int nalType = H265::NalType(unit.code);
    if (H265::IsVclNal(nalType))
        return SliceRole(H265::NalPayload(unit));
    if (H265::IsParameterSet(nalType))
        return UnitRole::Sequence;
    return nalType == H265::kNalDelimiter || nalType == kNalPrefixSei ? UnitRole::Leading : UnitRole::Other;
}

/// How a NAL stream tells where its access units begin.
struct NalSyntax {
    UnitRole (*role)(const ESUnit& unit);
    Boundary sequenceKind; ///< For H.265, a picture at once: it has no field pictures to pair.
    size_t headerSize;
    /// Whether a zero byte before a start code goes with the picture behind it. Elementary streams of H.265 begin their
    /// pictures at the start code itself.
    bool zeroByteLeads;
};

constexpr NalSyntax kH264Syntax{H264Role, Boundary::Sequence, 1, true};
constexpr NalSyntax kH265Syntax{H265Role, Boundary::Picture, 2, false};

/// The first slice of a picture decides; before it, a parameter set does too. The access unit begins with the first
/// leading unit behind the last slice of the one before.
PictureStart FindNalStart(ByteSpan searched, size_t from, const Junction& junction, const NalSyntax& syntax)
{
    PictureStart start;
    std::optional<ptrdiff_t> leading;
    for (const ESUnit unit : ESUnits(searched.subspan(from))) {
        const size_t codeEnd = from + unit.pos + kStartCodeSize + 1;
        const UnitRole unitRole = syntax.role(unit);
        const bool isSlice = unitRole == UnitRole::FirstSlice || unitRole == UnitRole::Slice;
        // The search of the payload before has read what it holds whole, a slice up to the byte that tells a first one.
        if ((isSlice ? codeEnd + syntax.headerSize : codeEnd) <= junction.before)
            continue;
        const auto unitPos = static_cast<ptrdiff_t>(from + unit.pos);
        const ptrdiff_t pos = syntax.zeroByteLeads ? WithZeroByte(searched, unitPos, junction)
                                                   : AtPayloadStart(searched, unitPos, junction);
        if (isSlice) {
            if (start.kind == Boundary::None && unitRole == UnitRole::FirstSlice)
                start.Set(Boundary::Picture, leading.value_or(pos));
            if (start.kind != Boundary::None) {
                start.resume = codeEnd;
                return start;
            }
            leading.reset();
        } else if (unitRole != UnitRole::Other && start.kind == Boundary::None) {
            leading = leading.value_or(pos);
            if (unitRole == UnitRole::Sequence)
                start.Set(syntax.sequenceKind, *leading);
        }
    }
    return start;
}

/// A sequence or GOP header, or else the picture header, begins the picture. Zero bytes before a start code are
/// stuffing at the end of what stands before it (ISO/IEC 13818-2 5.2.3).
PictureStart FindMPEG2Start(ByteSpan searched, size_t from, const Junction& junction = {})
{
    PictureStart start;
    for (const ESUnit unit : ESUnits(searched.subspan(from))) {
        if (from + unit.pos + kStartCodeSize + 1 <= junction.before)
            continue;
        const ptrdiff_t pos = AtPayloadStart(searched, static_cast<ptrdiff_t>(from + unit.pos), junction);
        if (unit.code == MPEG2::kPicture) {
            if (start.kind == Boundary::None)
                start.Set(Boundary::Picture, pos);
            start.resume = from + unit.pos + kStartCodeSize + 1;
            return start;
        }
        if (start.kind == Boundary::None &&
            (unit.code == MPEG2::kSequenceHeader || unit.code == MPEG2::kGroupOfPictures))
            start.Set(Boundary::Sequence, pos);
    }
    return start;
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
    return FindMPEG2Start(payload, 0).kind;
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

PictureStart FindPSBoundary(CESParser& parser, ByteSpan searched, size_t from, const Junction& junction)
{
    const auto atFront = [from](bool begins) {
        PictureStart start;
        if (from == 0 && begins)
            start.Set(Boundary::Picture, 0);
        return start;
    };
    switch (parser.GetEncodeType()) {
    case kEncodeH264:
        return FindNalStart(searched, from, junction, kH264Syntax);
    case kEncodeH265:
        return FindNalStart(searched, from, junction, kH265Syntax);
    case kEncodeMPEG2:
        return FindMPEG2Start(searched, from, junction);
    case kEncodeSVAC:
        return atFront(IsSvacFrameStart(searched));
    default:
        return atFront(parser.IsFrameStart(searched));
    }
}

bool SearchesAcrossPackets(int encodeType)
{
    return encodeType == kEncodeH264 || encodeType == kEncodeH265 || encodeType == kEncodeMPEG2;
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
