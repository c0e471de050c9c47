#include "ESParse/CodecProbe.h"

#include "ESParse/FLV1ESParser.h"
#include "ESParse/H264ESParser.h"
#include "ESParse/H265ESParser.h"
#include "ESParse/JPEGESParser.h"
#include "ESParse/MPEG2ESParser.h"
#include "ESParse/MPEG4ESParser.h"
#include "ESParse/SvacESParser.h"

namespace Tovra::Vexil {

ProbedCodec ProbeVideoCodec(ByteSpan data)
{
    for (const ESUnit unit : ESUnits(data)) {
        const uint8_t code = unit.code;
        if (code == MPEG4::kVisualObjectSequence || code == MPEG4::kVop)
            return ProbedCodec::MPEG4;
        if (code == MPEG2::kGroupOfPictures || code == MPEG2::kSequenceHeader || code == MPEG2::kExtension)
            return ProbedCodec::MPEG2;
        if (H264::NalType(code) == H264::kNalSps || H264::NalType(code) == H264::kNalSlice)
            return ProbedCodec::H264;
        if ((code & kNalForbiddenBit) == 0 && H265::IsParameterSet(H265::NalType(code)))
            return ProbedCodec::H265;
    }
    return ProbedCodec::Unknown;
}

std::unique_ptr<CESParser> CreateESParser(int encodeType)
{
    switch (encodeType) {
    case kEncodeMPEG4:
        return std::make_unique<CMPEG4ESParser>();
    case kEncodeH264:
    case kEncodeH264Dvr:
    case kEncodeH264Alt:
        return std::make_unique<CH264ESParser>();
    case kEncodeJPEG:
        return std::make_unique<CJPEGESParser>();
    case kEncodeMPEG2:
        return std::make_unique<CMPEG2ESParser>();
    case kEncodeSVAC:
        return std::make_unique<CSvacESParser>();
    case kEncodeH265:
        return std::make_unique<CH265ESParser>();
    case kEncodeFLV1:
        return std::make_unique<CFLV1ESParser>();
    default:
        return nullptr;
    }
}

} // namespace Tovra::Vexil
