/*
 * Reads H.264 sequence parameter sets and slice headers, one NAL unit after another. ParseSPS
 * leaves the frame_num width, the frame or field mode and the picture format in members, and
 * ParseSlice relies on the first two, so a sequence parameter set must be parsed before the slices
 * it governs. Parse does both for one frame, and a frame that is not a key frame is described with
 * the format of the last key frame. GetFrameType, GetPicStruct and GetPicSize are lighter looks
 * that leave these members alone.
 */
#include "ESParse/H264ESParser.h"

#include "Tools/Log.h"

#include <algorithm>

namespace Tovra::Vexil {

using namespace H264;

namespace {

constexpr int64_t kMacroblockSize = 16;
constexpr uint32_t kMaxSpsId = 31;
constexpr uint32_t kMaxBitDepthMinus8 = 6;
constexpr uint32_t kMaxLog2Minus4 = 12;
constexpr uint32_t kMaxPocCycle = 15;
/// A tick is a field (H.264 E.2.1).
constexpr uint32_t kTicksPerFrame = 2;

/// The profiles whose sequence parameter sets state the chroma format.
constexpr uint32_t kHighProfiles[] = {100, 110, 122, 144, 244, 44, 83, 86, 118, 128, 138};

/// By slice_type. Switching slices have no picture type.
constexpr int kSliceTypes[] = {kSubtypeP,       kSubtypeB, kSubtypeI, kSubtypeUnknown,
                               kSubtypeUnknown, kSubtypeP, kSubtypeB, kSubtypeI};

struct Sps {
    SpsParam param;
    uint32_t chromaFormat = kChroma420;
    int frameNumBits = 0;
};

/// H.264 7.3.2.1.1.1: a scale of 0 ends the list early.
void SkipScalingList(BitReader& bits, int entries)
{
    // The sum wraps modulo 256, and the unsigned cast keeps a negative delta well defined: 8 with
    // a delta of -8 gives 0 and stops, 8 with 250 gives 2.
    uint8_t scale = 8;
    for (int i = 0; i < entries && scale != 0; ++i)
        scale = static_cast<uint8_t>(scale + static_cast<uint32_t>(bits.ReadSE()));
}

Verdict ReadChromaFormat(BitReader& bits, Sps& sps)
{
    // ReadSize later uses this value as an index into kCropUnits, so one above 4:4:4 has to be
    // turned down here.
    sps.chromaFormat = bits.ReadUE();
    if (sps.chromaFormat > kChroma444)
        return Rejection{};
    if (sps.chromaFormat == kChroma444)
        bits.SkipBits(1); // separate_colour_plane_flag

    const uint32_t lumaDepthMinus8 = bits.ReadUE();
    if (bits.ReadUE() != lumaDepthMinus8)
        return Rejection{"Different chroma and luma bit depth."};
    if (lumaDepthMinus8 > kMaxBitDepthMinus8)
        return Rejection{"Illagel bit depth."};

    bits.SkipBits(1);     // qpprime_y_zero_transform_bypass_flag
    if (bits.ReadBit()) { // seq_scaling_matrix_present_flag
        // Six lists of 16 entries come first, then two of 64, or six of 64 for 4:4:4.
        const int lists = sps.chromaFormat == kChroma444 ? 12 : 8;
        for (int i = 0; i < lists; ++i) {
            if (bits.ReadBit())
                SkipScalingList(bits, i < 6 ? 16 : 64);
        }
    }
    return {};
}

Verdict SkipPicOrderCount(BitReader& bits)
{
    switch (bits.ReadUE()) { // pic_order_cnt_type
    case 0:
        if (bits.ReadUE() > kMaxLog2Minus4)
            return Rejection{"Out of range."};
        return {};
    case 1: {
        bits.SkipBits(1); // delta_pic_order_always_zero_flag
        SkipCodes(bits, 2);
        const uint32_t cycle = bits.ReadUE();
        // Checked before the cast, so at most 15 codes are skipped, whatever the stream says.
        if (cycle > kMaxPocCycle)
            return Rejection{};
        SkipCodes(bits, static_cast<int>(cycle));
        return {};
    }
    case 2:
        return {};
    default:
        return Rejection{};
    }
}

Verdict ReadSize(BitReader& bits, Sps& sps)
{
    const int64_t width = (int64_t{bits.ReadUE()} + 1) * kMacroblockSize;
    const int64_t mapHeight = (int64_t{bits.ReadUE()} + 1) * kMacroblockSize;
    sps.param.interlaced = !bits.ReadBit(); // frame_mbs_only_flag
    if (sps.param.interlaced)
        bits.SkipBits(1); // mb_adaptive_frame_field_flag
    bits.SkipBits(1);     // direct_8x8_inference_flag

    // A map unit of an interlaced stream covers two rows of macroblocks, so height and vertical
    // crop both double. With 4:2:0 chroma, a coded 33 gives 34 * 16 * 2 = 1088 lines, and a crop
    // of 2 units of 4 lines leaves 1080.
    const uint32_t fields = sps.param.interlaced ? 2 : 1;
    const CropUnit unit = kCropUnits[sps.chromaFormat];
    ReadCroppedSize(bits, width, mapHeight * fields, {unit.x, unit.y * fields}, sps.param.width, sps.param.height);
    if (sps.param.width == 0 || sps.param.height == 0)
        return Rejection{};
    return {};
}

/// H.264 7.3.2.1.1, up to the VUI.
Verdict ReadSps(BitReader& bits, Sps& sps)
{
    const uint32_t profile = bits.ReadBits(8);
    bits.SkipBits(8 + 8); // constraint flags, level_idc
    if (bits.ReadUE() > kMaxSpsId)
        return Rejection{"sps_id out of range"};
    if (std::ranges::count(kHighProfiles, profile) != 0) {
        if (const Verdict rejection = ReadChromaFormat(bits, sps))
            return rejection;
    }

    const uint32_t log2MaxFrameNumMinus4 = bits.ReadUE();
    if (log2MaxFrameNumMinus4 > kMaxLog2Minus4)
        return Rejection{};
    // From 4 to 16 bits; ParseSlice needs the exact width to find what follows frame_num.
    sps.frameNumBits = static_cast<int>(log2MaxFrameNumMinus4) + 4;
    if (const Verdict rejection = SkipPicOrderCount(bits))
        return rejection;

    bits.ReadUE();    // max_num_ref_frames
    bits.SkipBits(1); // gaps_in_frame_num_value_allowed_flag
    return ReadSize(bits, sps);
}

int ReadVuiRate(BitReader& bits)
{
    if (!bits.ReadBit()) // vui_parameters_present_flag
        return 0;
    SkipVuiPictureFormat(bits);
    return ReadTiming(bits, kTicksPerFrame);
}

bool HasSliceHeader(const ESUnit& unit)
{
    return IsSlice(NalType(unit.code)) && !unit.rest.empty();
}

} // namespace

int CH264ESParser::Parse(ByteSpan data, FrameInfo& frame)
{
    // The last slice decides, so every unit has to be found.
    PictureInfo picture{.type = kSubtypeI};
    m_lastParse = {};
    m_bFirstSliceRead = false;
    for (const ESUnit unit : ESUnits(data))
        OnNalUnit(unit, picture);
    m_lastParse.picstruct = picture.picstruct;

    // The type began as I, so data without any slice also counts as a key frame.
    const bool key = picture.type == kSubtypeI;
    if (key)
        m_lastKeyInfo = picture.HasSize() ? picture : m_spsInfo;
    DescribePicture(frame, picture.type, key ? picture.picstruct : m_lastKeyInfo.picstruct, m_lastKeyInfo);
    return 0;
}

void CH264ESParser::OnNalUnit(const ESUnit& unit, PictureInfo& picture)
{
    const int nalType = NalType(unit.code);
    if (IsSlice(nalType)) {
        const SliceParam slice = ParseSlice(unit.rest);
        if (!m_bFirstSliceRead && HasSliceHeader(unit)) {
            m_lastParse.firstType = slice.type;
            m_bFirstSliceRead = true;
        }
        // An I field makes a key frame whatever the second field is.
        const bool afterIntra = picture.picstruct != kPictureUnknown && picture.type == kSubtypeI;
        if (!afterIntra || slice.picstruct == kPictureFrame)
            picture.type = slice.type;
        picture.picstruct |= slice.picstruct;
    } else if (nalType == kNalSps) {
        // A slice has a structure of its own, so a slice has come when the picture has one.
        m_lastParse.current &= picture.picstruct == kPictureUnknown;
        const SpsParam sps = ParseSPS(unit.rest);
        picture.rate = sps.rate;
        picture.width = sps.width;
        picture.height = sps.height;
    }
}

SpsParam CH264ESParser::ParseSPS(ByteSpan payload)
{
    ParameterSetReader bits(payload);
    Sps sps;
    if (const Verdict rejection = ReadSps(bits, sps)) {
        if (rejection->message)
            VX_LOG(kLogError, "%s", rejection->message);
        // The empty result gives the picture no size, and the members keep the last set that was
        // accepted.
        return {};
    }
    // ReadSps stops right at the VUI flag, so this has to be the next read.
    const int rate = ReadVuiRate(bits);
    sps.param.rate = rate != 0 ? rate : kDefaultFrameRate;

    m_frameNumBits = sps.frameNumBits;
    m_frameMbsOnly = !sps.param.interlaced;
    m_spsInfo = sps.param.Format();
    return sps.param;
}

SliceParam CH264ESParser::ParseSlice(ByteSpan payload) const
{
    SliceHeaderReader bits(payload);
    SliceParam slice;
    slice.first_mb_in_slice = bits.ReadUE();
    slice.slice_type = bits.ReadUE();
    // Type 7 maps to I; 8 and 9, which are switching types too, lie past the table and become
    // unknown.
    slice.type = slice.slice_type < std::size(kSliceTypes) ? kSliceTypes[slice.slice_type] : kSubtypeUnknown;
    bits.ReadUE(); // pic_parameter_set_id
    slice.frame_num = bits.ReadBits(m_frameNumBits);
    // The field flags are present only when frame_mbs_only_flag was 0, so reading them otherwise
    // would take bits of the next element.
    slice.picstruct = m_frameMbsOnly ? kPictureFrame : ReadFieldFlags(bits);
    return slice;
}

int CH264ESParser::GetFrameType(ByteSpan data)
{
    for (const ESUnit unit : ESUnits(data)) {
        // The first slice answers here, where Parse goes by the last; its type stands before
        // frame_num, so no parameter set is needed.
        if (HasSliceHeader(unit))
            return ParseSlice(unit.rest).type;
    }
    return kSubtypeUnknown;
}

int CH264ESParser::GetPicStruct(ByteSpan data) const
{
    // The last slice wins, and parameter sets in the data are not read, so ParseSPS must have run
    // for this stream before.
    int picstruct = kPictureUnknown;
    for (const ESUnit unit : ESUnits(data)) {
        if (HasSliceHeader(unit))
            picstruct = ParseSlice(unit.rest).picstruct;
    }
    return picstruct;
}

bool CH264ESParser::HasPicture(ByteSpan data)
{
    return AnyUnit(data, [](const ESUnit& unit) { return IsSlice(NalType(unit.code)); });
}

bool CH264ESParser::IsFrameStart(ByteSpan data)
{
    return AnyUnit(data, BeginsFrame);
}

bool CH264ESParser::GetPicSize(ByteSpan data, int& width, int& height)
{
    for (const ESUnit unit : ESUnits(data)) {
        if (NalType(unit.code) != kNalSps || unit.rest.empty())
            continue;
        ParameterSetReader bits(unit.rest);
        Sps sps;
        if (const Verdict rejection = ReadSps(bits, sps)) {
            if (rejection->message)
                VX_LOG(kLogError, "%s", rejection->message);
            // The first set with a payload decides: a rejected one ends the search and leaves
            // width and height unwritten.
            return false;
        }
        width = sps.param.width;
        height = sps.param.height;
        return true;
    }
    return false;
}

} // namespace Tovra::Vexil
