#include "StreamAnalzyer/MPEG-2/FieldPictures.h"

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

int GetPictureStructure(CESParser& parser, ByteSpan data, int parsed)
{
    if (parser.GetEncodeType() == kEncodeMPEG2 && IsSingleField(parsed))
        return CMPEG2ESParser::GetPicStruct(data);
    if (parser.GetEncodeType() == kEncodeH264 && parsed != kPictureUnknown)
        return GetH264Structure(static_cast<const CH264ESParser&>(parser), data);
    return parsed;
}

} // namespace Tovra::Vexil
