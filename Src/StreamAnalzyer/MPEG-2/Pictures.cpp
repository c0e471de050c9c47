#include "StreamAnalzyer/MPEG-2/Pictures.h"

#include "ESParse/H264ESParser.h"
#include "ESParse/MPEG2ESParser.h"

namespace Tovra::Vexil {
namespace {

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
    if (parser.GetEncodeType() == kEncodeH264 && parsed != kPictureUnknown)
        return GetH264Structure(static_cast<const CH264ESParser&>(parser), data);
    return parsed;
}

} // namespace Tovra::Vexil
