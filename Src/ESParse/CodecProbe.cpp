#include "ESParse/CodecProbe.h"

#include "ESParse/FLV1ESParser.h"
#include "ESParse/H264ESParser.h"
#include "ESParse/H265ESParser.h"
#include "ESParse/JPEGESParser.h"
#include "ESParse/MPEG2ESParser.h"
#include "ESParse/MPEG4ESParser.h"
#include "ESParse/SvacESParser.h"

#include <algorithm>
#include <span>

namespace Tovra::Vexil {

namespace {

/// An H.264 sequence parameter set, by its nal_ref_idc, which is never 0 for one (7.4.1), and by the profile_idc,
/// reserved_zero_2bits and level_idc behind it (7.4.2.1.1, annex A).
bool IsH264Sps(const ESUnit& unit)
{
    constexpr uint8_t kNalRefIdc = 0x60;
    constexpr uint8_t kReservedZeroBits = 0x03;
    constexpr uint8_t kProfiles[] = {66, 77, 88, 100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
    constexpr uint8_t kLevels[] = {9, 10, 11, 12, 13, 20, 21, 22, 30, 31, 32, 40, 41, 42, 50, 51, 52, 60, 61, 62};
    constexpr size_t kLevelPos = 2;
    const auto isOneOf = [](std::span<const uint8_t> values, uint8_t value) {
        return std::ranges::find(values, value) != values.end();
    };
    const ByteSpan rest = unit.rest;
    return (unit.code & kNalForbiddenBit) == 0 && (unit.code & kNalRefIdc) != 0 &&
           H264::NalType(unit.code) == H264::kNalSps && rest.size() > kLevelPos && isOneOf(kProfiles, rest[0]) &&
           (rest[1] & kReservedZeroBits) == 0 && isOneOf(kLevels, rest[kLevelPos]);
}

/// An H.265 parameter set of the base layer. The second byte of its header is never 0 (7.4.2.2), where that of an
/// MPEG-2 slice with the same code would hold a quantiser_scale_code of 0, which is forbidden.
bool IsH265ParameterSet(const ESUnit& unit)
{
    constexpr uint8_t kLayerBits = 0xF8;
    return (unit.code & kNalForbiddenBit) == 0 && H265::IsParameterSet(H265::NalType(unit.code)) &&
           !unit.rest.empty() && (unit.rest[0] & kLayerBits) == 0 && unit.rest[0] != 0;
}

/// The codec of the first unit that `isH264` or `isH265` takes, or that begins MPEG-4 or MPEG-2 video.
template <class IsH264, class IsH265>
ProbedCodec ProbeUnits(ByteSpan data, IsH264 isH264, IsH265 isH265)
{
    for (const ESUnit unit : ESUnits(data)) {
        const uint8_t code = unit.code;
        if (code == MPEG4::kVisualObjectSequence || code == MPEG4::kVop)
            return ProbedCodec::MPEG4;
        if (code == MPEG2::kGroupOfPictures || code == MPEG2::kSequenceHeader || code == MPEG2::kExtension)
            return ProbedCodec::MPEG2;
        if (isH264(unit))
            return ProbedCodec::H264;
        if (isH265(unit))
            return ProbedCodec::H265;
    }
    return ProbedCodec::Unknown;
}

} // namespace

ProbedCodec ProbeVideoCodec(ByteSpan data)
{
    return ProbeUnits(
        data,
        [](const ESUnit& unit) {
            return H264::NalType(unit.code) == H264::kNalSps || H264::NalType(unit.code) == H264::kNalSlice;
        },
        [](const ESUnit& unit) {
            return (unit.code & kNalForbiddenBit) == 0 && H265::IsParameterSet(H265::NalType(unit.code));
        });
}

ProbedCodec ProbeVideoCodecByHeaders(ByteSpan data)
{
    return ProbeUnits(data, IsH264Sps, IsH265ParameterSet);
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
