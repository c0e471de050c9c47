/*
 * Walks the NAL units of H.265 data and reads their headers no further than picture size, frame
 * rate and slice type require. Parse and GetFrameType both go through Parse_SP, which hands the
 * units to ParseNalUnit and stops at the first rejected unit or B slice. Sequence and picture
 * parameter sets leave what slice headers depend on in m_sps and m_pps. These outlive the call, so
 * data has to arrive in stream order. Fields carry no markers of their own: one skipped at the
 * wrong width shifts those behind it.
 */
#include "ESParse/H265ESParser.h"

#include "Tools/Log.h"

#include <algorithm>

namespace Tovra::Vexil {

using namespace H265;

namespace {

constexpr int kProfileBits = 88;
constexpr int kLevelBits = 8;
constexpr uint32_t kTicksPerFrame = 1;

// The limits of H.265 7.4.3.
constexpr uint32_t kMaxSubLayersMinus1 = 6;
constexpr uint32_t kMaxSpsId = 15;
constexpr uint32_t kMaxLayerSetsMinus1 = 1023;
constexpr uint32_t kMaxLog2PocLsbMinus4 = 12;
constexpr uint32_t kMaxShortTermSets = 64;
constexpr uint32_t kMaxDeltaPictures = 16;
constexpr uint32_t kMaxLongTermPictures = 32;
// ReadBlockSizes adds two values held to this limit, so log2CtbSize is at most 60 and the 64-bit
// shifts in SliceAddressBits stay defined.
constexpr uint32_t kMaxLog2BlockSize = 30;

/// By slice_type.
constexpr int kSliceTypes[] = {kSubtypeB, kSubtypeP, kSubtypeI};

void SkipProfileTierLevel(BitReader& bits, uint32_t subLayersMinus1)
{
    bits.SkipBits(kProfileBits + kLevelBits);
    if (subLayersMinus1 == 0)
        return;
    // Two presence flags per sub-layer come first, padded to eight pairs, and only then the
    // sub-layer data. With subLayersMinus1 = 2 and all flags set, 4 bits are read here and 2 * 6 +
    // 2 * 96 = 204 are skipped below.
    uint64_t subLayerBits = 0;
    for (uint32_t i = 0; i < subLayersMinus1; ++i) {
        subLayerBits += bits.ReadBit() * kProfileBits;
        subLayerBits += bits.ReadBit() * kLevelBits;
    }
    bits.SkipBits(2 * (8 - subLayersMinus1) + subLayerBits);
}

void SkipSubLayerOrdering(BitReader& bits, uint32_t subLayersMinus1)
{
    // Three codes describe a sub-layer. Without the flag they are written once and hold for all
    // sub-layers.
    const bool forEachSubLayer = bits.ReadBit();
    SkipCodes(bits, 3 * (forEachSubLayer ? static_cast<int>(subLayersMinus1) + 1 : 1));
}

void SkipScalingListData(BitReader& bits)
{
    for (int sizeId = 0; sizeId < 4; ++sizeId) {
        // Gives 16, 64, 65 and 65 codes for the four sizes: lists above 8x8 are still sent as 64
        // values, with a separate DC value added. The largest size has only matrices 0 and 3,
        // hence the step of 3. A list that is not sent has a single code naming the list to copy.
        const int coefficients = std::min(64, 1 << (4 + 2 * sizeId)) + (sizeId > 1 ? 1 : 0);
        for (int matrixId = 0; matrixId < 6; matrixId += sizeId == 3 ? 3 : 1)
            SkipCodes(bits, bits.ReadBit() ? coefficients : 1); // scaling_list_pred_mode_flag
    }
}

/// H.265 7.3.2.1.
bool ParseVPS(ByteSpan payload, PictureInfo& picture)
{
    ParameterSetReader bits(payload);
    bits.SkipBits(4 + 1 + 1 + 6);
    const uint32_t subLayersMinus1 = bits.ReadBits(3);
    bits.SkipBits(1 + 16);
    SkipProfileTierLevel(bits, subLayersMinus1);
    SkipSubLayerOrdering(bits, subLayersMinus1);

    // Layer set 0 has no flags, so the count of sets minus one is the right factor. The check on
    // it also keeps the product small, at most 1023 * 64.
    const uint32_t layers = bits.ReadBits(6) + 1;
    const uint32_t layerSetsMinus1 = bits.ReadUE();
    if (layerSetsMinus1 > kMaxLayerSetsMinus1)
        return false;
    bits.SkipBits(layerSetsMinus1 * layers); // layer_id_included_flag
    if (const int rate = ReadTiming(bits, kTicksPerFrame))
        picture.rate = rate;
    return true;
}

/// Reads a sequence parameter set (H.265 7.3.2.2) into its caller's records, as far as it is sound.
class CSpsReader {
public:
    // Call either ReadUpToSize or ReadUpToVui, which begins with the former, and ReadVuiRate only
    // after ReadUpToVui has accepted the set: each goes on from the bit where the last one
    // stopped.
    CSpsReader(ByteSpan payload, H265SpsInfo& sps, PictureInfo& picture)
        : m_bits(payload), m_sps(sps), m_picture(picture)
    {}

    Verdict ReadUpToSize();
    Verdict ReadUpToVui();
    int ReadVuiRate();

private:
    Verdict ReadBlockSizes();
    void SkipCodingTools();
    bool SkipShortTermSets();
    bool SkipLongTermPictures(uint32_t pocLsbBits);

    ParameterSetReader m_bits;
    H265SpsInfo& m_sps;
    PictureInfo& m_picture;
    uint32_t m_subLayersMinus1 = 0;
    // Also 0 when the three planes of a 4:4:4 picture are coded separately.
    uint32_t m_chromaFormat = 0;
};

Verdict CSpsReader::ReadUpToSize()
{
    m_bits.SkipBits(4); // sps_video_parameter_set_id
    m_subLayersMinus1 = m_bits.ReadBits(3);
    if (m_subLayersMinus1 > kMaxSubLayersMinus1)
        return Rejection{"sps max_sub_layer  is out of range."};
    m_bits.SkipBits(1); // sps_temporal_id_nesting_flag
    SkipProfileTierLevel(m_bits, m_subLayersMinus1);
    if (m_bits.ReadUE() > kMaxSpsId)
        return Rejection{"sps id  is out of range."};

    m_chromaFormat = m_bits.ReadUE();
    // Has to come before the lookup in kCropUnits, which this value indexes.
    if (m_chromaFormat > kChroma444)
        return Rejection{"chroma_format_idc is invalid."};
    if (m_chromaFormat == kChroma444 && m_bits.ReadBit()) // separate_colour_plane_flag
        m_chromaFormat = 0;

    const uint32_t width = m_bits.ReadUE();
    const uint32_t height = m_bits.ReadUE();
    ReadCroppedSize(m_bits, width, height, kCropUnits[m_chromaFormat], m_picture.width, m_picture.height);
    // A set that ends too early must not replace the coded size that slice addresses are measured
    // by.
    if (!m_bits.Overran()) {
        m_sps.width = width;
        m_sps.height = height;
    }
    return {};
}

Verdict CSpsReader::ReadUpToVui()
{
    if (const Verdict rejection = ReadUpToSize())
        return rejection;
    const uint32_t lumaDepthMinus8 = m_bits.ReadUE();
    // The chroma depth is read first so that its code is consumed for monochrome too, where the
    // comparison does not count.
    if (m_bits.ReadUE() != lumaDepthMinus8 && m_chromaFormat != 0)
        return Rejection{"bit_depth_luma not equal bit_depth_chroma."};
    const uint32_t log2PocLsbMinus4 = m_bits.ReadUE();
    if (log2PocLsbMinus4 > kMaxLog2PocLsbMinus4)
        return Rejection{"pic_order_cnt_lsb out range."};

    SkipSubLayerOrdering(m_bits, m_subLayersMinus1);
    if (const Verdict rejection = ReadBlockSizes())
        return rejection;
    SkipCodingTools();
    // The order of the operands is the order in the stream. The long-term pictures need the full
    // width of the order count, 4 to 16 bits. A rejection here has no message, so ParseSPS logs
    // nothing for it.
    if (!SkipShortTermSets() || !SkipLongTermPictures(log2PocLsbMinus4 + 4))
        return Rejection{};
    m_bits.SkipBits(2); // sps_temporal_mvp_enabled_flag, strong_intra_smoothing_enabled_flag
    return {};
}

Verdict CSpsReader::ReadBlockSizes()
{
    // Widened before adding: a code close to the 32-bit maximum would otherwise wrap to a small
    // number and pass the limit below.
    const uint64_t log2MinCodingBlock = uint64_t{m_bits.ReadUE()} + 3;
    const uint32_t codingBlockRange = m_bits.ReadUE();
    const uint64_t log2MinTransformBlock = uint64_t{m_bits.ReadUE()} + 2;
    const uint32_t transformBlockRange = m_bits.ReadUE();
    if (log2MinCodingBlock > kMaxLog2BlockSize)
        return Rejection{"log2_min_luma_coding_block_size Invalid."};
    if (codingBlockRange > kMaxLog2BlockSize)
        return Rejection{"log2_diff_max_min_luma_coding_block_size Invalid."};
    if (log2MinTransformBlock >= log2MinCodingBlock)
        return Rejection{"log2_min_luma_transform_block_size Invalid."};
    if (transformBlockRange > kMaxLog2BlockSize)
        return Rejection{"log2_diff_max_min_luma_transform_block_size Invalid."};
    // Codes of 0 and 3, for example, give 3 + 3 = 6, a coding tree block of 64 samples.
    if (!m_bits.Overran())
        m_sps.log2CtbSize = static_cast<uint32_t>(log2MinCodingBlock) + codingBlockRange;
    return {};
}

void CSpsReader::SkipCodingTools()
{
    SkipCodes(m_bits, 2); // max_transform_hierarchy_depth_inter and _intra
    const bool scalingListEnabled = m_bits.ReadBit();
    // The second flag is in the stream only if the first is set, which the short circuit respects.
    if (scalingListEnabled && m_bits.ReadBit())
        SkipScalingListData(m_bits);
    m_bits.SkipBits(2);     // amp_enabled_flag, sample_adaptive_offset_enabled_flag
    if (m_bits.ReadBit()) { // pcm_enabled_flag
        m_bits.SkipBits(4 + 4);
        SkipCodes(m_bits, 2);
        m_bits.SkipBits(1);
    }
}

/// H.265 7.3.7. A predicted set has one or two flags for each picture of the set before it, and for that set itself.
bool CSpsReader::SkipShortTermSets()
{
    const uint32_t sets = m_bits.ReadUE();
    if (sets > kMaxShortTermSets)
        return false;
    // Size of the set just read, carried into the next round because a predicted set is as long as
    // its predecessor demands. After 2 negative and 1 positive pictures it is 3, so a predicted
    // set has 4 candidates. It grows by at most one per predicted set, which bounds the loop
    // below.
    uint32_t pictures = 0;
    for (uint32_t set = 0; set < sets; ++set) {
        if (set > 0 && m_bits.ReadBit()) { // inter_ref_pic_set_prediction_flag
            m_bits.SkipBits(1);            // delta_rps_sign
            m_bits.ReadUE();               // abs_delta_rps_minus1
            const uint32_t candidates = pictures + 1;
            pictures = 0;
            for (uint32_t i = 0; i < candidates; ++i) {
                const bool usedByCurrent = m_bits.ReadBit();
                // The second flag exists only where the first is 0. A candidate with both at 0 is
                // dropped from the set.
                pictures += usedByCurrent ? 1 : m_bits.ReadBit(); // use_delta_flag
            }
            continue;
        }
        const uint32_t negative = m_bits.ReadUE();
        const uint32_t positive = m_bits.ReadUE();
        if (negative > kMaxDeltaPictures || positive > kMaxDeltaPictures)
            return false;
        pictures = negative + positive;
        for (uint32_t i = 0; i < pictures; ++i) {
            m_bits.ReadUE();    // delta_poc_minus1
            m_bits.SkipBits(1); // used_by_curr_pic_flag
        }
    }
    return true;
}

bool CSpsReader::SkipLongTermPictures(uint32_t pocLsbBits)
{
    const uint32_t pictures = m_bits.ReadBit() ? m_bits.ReadUE() : 0;
    if (pictures > kMaxLongTermPictures)
        return false;
    // Each picture has its order count bits and one flag: 2 pictures with 8-bit counts take 18
    // bits.
    m_bits.SkipBits(pictures * (pocLsbBits + 1));
    return true;
}

// Returns 0 when the set names no rate, which ParseSPS takes as leave to keep the rate of the VPS.
int CSpsReader::ReadVuiRate()
{
    if (!m_bits.ReadBit()) // vui_parameters_present_flag
        return 0;
    SkipVuiPictureFormat(m_bits);
    m_bits.SkipBits(3);   // neutral_chroma_indication_flag, field_seq_flag, frame_field_info_present_flag
    if (m_bits.ReadBit()) // default_display_window_flag
        SkipCodes(m_bits, 4);
    return ReadTiming(m_bits, kTicksPerFrame);
}

/// Whether anything stands between the second header byte and the next start code.
bool HasPayload(const ESUnit& unit)
{
    return unit.Payload(1 + kStartCodeSize).size() > 1;
}

/// The width of slice_segment_address, which counts coding tree blocks.
int SliceAddressBits(const H265SpsInfo& sps)
{
    // Sizes are rounded up to whole blocks. For 1920x1080 and blocks of 64 that is 30 * 17 = 510,
    // and the highest address, 509, needs 9 bits. Taking the width of blocks - 1 keeps exact
    // powers of two right: 512 blocks also need 9. Before any sequence parameter set the size is 0
    // and so is the result.
    const uint64_t roundUp = (uint64_t{1} << sps.log2CtbSize) - 1;
    const uint64_t blocks = ((sps.width + roundUp) >> sps.log2CtbSize) * ((sps.height + roundUp) >> sps.log2CtbSize);
    return blocks != 0 ? static_cast<int>(std::bit_width(blocks - 1)) : 0;
}

} // namespace

int CH265ESParser::Parse(ByteSpan data, FrameInfo& frame)
{
    PictureInfo picture;
    const bool accepted = Parse_SP(data, picture);
    if (picture.type == kSubtypeI && picture.HasSize())
        m_lastKeyInfo = picture;
    DescribePicture(frame, picture.type, kPictureUnknown, m_lastKeyInfo);
    return accepted ? 0 : -1;
}

int CH265ESParser::GetFrameType(ByteSpan data)
{
    PictureInfo picture;
    // Not a mere query: parameter sets in the data update m_sps and m_pps just as in Parse.
    Parse_SP(data, picture);
    return picture.type;
}

bool CH265ESParser::Parse_SP(ByteSpan data, PictureInfo& picture)
{
    // Cleared before any return, so that WouldReadAlike speaks of this call alone.
    m_bSetAfterSlice = false;
    if (data.empty())
        return false;
    const ESUnits units(data);
    // Worth a warning only. Without any unit the loop does nothing and the data is still accepted.
    if (units == units.end() || (*units).pos > 1)
        VX_LOG(kLogWarning, "MAYBE something wrong in H265 data.");
    bool sliceSeen = false;
    for (const ESUnit unit : units) {
        m_bSetAfterSlice |= sliceSeen && IsParameterSet(NalType(unit.code));
        sliceSeen |= IsVclNal(NalType(unit.code));
        if (!ParseNalUnit(unit, picture))
            return false;
        // Nothing outranks a B slice, and parameter sets stand before the slices.
        if (picture.type == kSubtypeB)
            break;
    }
    return true;
}

bool CH265ESParser::ParseNalUnit(const ESUnit& unit, PictureInfo& picture)
{
    if (unit.code & kNalForbiddenBit)
        return false;
    const int nalType = NalType(unit.code);
    if (!IsVclNal(nalType) && !IsParameterSet(nalType))
        return true;
    // Tested after the type, so an empty unit of a kind that is not read here does no harm to the
    // result.
    if (!HasPayload(unit))
        return false;

    const ByteSpan payload = NalPayload(unit);
    if (nalType == kNalVps)
        return ParseVPS(payload, picture);
    if (nalType == kNalSps)
        return ParseSPS(payload, picture);
    if (nalType == kNalPps)
        ParsePPS(payload);
    else
        ParseSlice(payload, nalType, picture);
    return true;
}

bool CH265ESParser::ParseSPS(ByteSpan payload, PictureInfo& picture)
{
    CSpsReader reader(payload, m_sps, picture);
    if (const Verdict rejection = reader.ReadUpToVui()) {
        if (rejection->message)
            VX_LOG(kLogError, "%s", rejection->message);
        return false;
    }
    // The VUI rate replaces that of the VPS, and the default stands in only if neither gave one.
    // The VPS rate is known here only if it came earlier in the same data, as picture lives for
    // one call.
    if (const int rate = reader.ReadVuiRate()) {
        if (picture.rate != 0 && picture.rate != rate)
            VX_LOG(kLogWarning, "Rate is not same in VPS and VUI, prior to use VUI");
        picture.rate = rate;
    }
    if (picture.rate == 0)
        picture.rate = kDefaultFrameRate;
    return true;
}

void CH265ESParser::ParsePPS(ByteSpan payload)
{
    SliceHeaderReader bits(payload);
    SkipCodes(bits, 2); // pps_pic_parameter_set_id, pps_seq_parameter_set_id
    // Both ids were skipped: slices are read by whichever picture parameter set came last.
    m_pps.dependent_slice_segments_enabled = bits.ReadBit();
    bits.SkipBits(1); // output_flag_present_flag
    m_pps.num_extra_slice_header_bits = bits.ReadBits(3);
}

void CH265ESParser::ParseSlice(ByteSpan payload, int nalType, PictureInfo& picture) const
{
    SliceHeaderReader bits(payload);
    const bool firstSegment = bits.ReadBit();
    if (IsIrap(nalType))
        bits.SkipBits(1); // no_output_of_prior_pics_flag
    bits.ReadUE();        // slice_pic_parameter_set_id
    if (!firstSegment) {
        // A dependent segment carries no slice type of its own, so it adds nothing to the picture.
        // The flag is present only if the picture parameter set allows such segments.
        if (m_pps.dependent_slice_segments_enabled && bits.ReadBit()) // dependent_slice_segment_flag
            return;
        bits.SkipBits(SliceAddressBits(m_sps));
    }
    bits.SkipBits(m_pps.num_extra_slice_header_bits);

    // One B slice makes a B picture, and one P slice keeps it from being an I picture.
    static_assert(kSubtypeUnknown < kSubtypeI && kSubtypeI < kSubtypeP && kSubtypeP < kSubtypeB);
    const uint32_t sliceType = bits.ReadUE();
    if (sliceType < std::size(kSliceTypes))
        picture.type = std::max(picture.type, kSliceTypes[sliceType]);
    else
        VX_LOG(kLogError, "Unknown Slice Type %d", static_cast<int>(sliceType));
}

bool CH265ESParser::HasPicture(ByteSpan data)
{
    return AnyUnit(data, [](const ESUnit& unit) { return IsVclNal(NalType(unit.code)); });
}

bool CH265ESParser::IsFrameStart(ByteSpan data)
{
    return AnyUnit(data, BeginsFrame);
}

bool CH265ESParser::GetPicSize(ByteSpan data, int& width, int& height)
{
    for (const ESUnit unit : ESUnits(data)) {
        if (NalType(unit.code) != kNalSps || !HasPayload(unit))
            continue;
        // Local records keep the lookup apart from any parser's state. The first set with a
        // payload decides: if it is rejected or gives no size, later ones are not tried.
        H265SpsInfo sps;
        PictureInfo picture;
        if (const Verdict rejection = CSpsReader(NalPayload(unit), sps, picture).ReadUpToSize()) {
            // Needs no test of the message, unlike ParseSPS, as long as every rejection in
            // ReadUpToSize has one.
            VX_LOG(kLogError, "%s", rejection->message);
            return false;
        }
        if (!picture.HasSize())
            return false;
        width = picture.width;
        height = picture.height;
        return true;
    }
    return false;
}

} // namespace Tovra::Vexil
