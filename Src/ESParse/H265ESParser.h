#pragma once

#include "ESParse/ESParser.h"
#include "ESParse/NalSyntax.h"

namespace Tovra::Vexil {

namespace H265 {

// nal_unit_type, H.265 table 7-1.
constexpr int kNalLastNonIrap = 9;
constexpr int kNalFirstIrap = 16;
constexpr int kNalLastIrap = 21;
constexpr int kNalVps = 32;
constexpr int kNalSps = 33;
constexpr int kNalPps = 34;
constexpr int kNalDelimiter = 35;

/// From the first of the two header bytes.
constexpr int NalType(uint8_t header)
{
    return header >> 1 & 0x3F;
}

constexpr bool IsIrap(int nalType)
{
    return nalType >= kNalFirstIrap && nalType <= kNalLastIrap;
}

constexpr bool IsVclNal(int nalType)
{
    return nalType <= kNalLastNonIrap || IsIrap(nalType);
}

constexpr bool IsParameterSet(int nalType)
{
    return nalType >= kNalVps && nalType <= kNalPps;
}

/// What follows the second header byte.
inline ByteSpan NalPayload(const ESUnit& unit)
{
    return unit.rest.empty() ? unit.rest : unit.rest.subspan(1);
}

/// Whether the unit is a parameter set or the first slice segment of a picture.
inline bool BeginsFrame(const ESUnit& unit)
{
    const int nalType = NalType(unit.code);
    return IsParameterSet(nalType) || (IsVclNal(nalType) && IsFirstSlice(NalPayload(unit)));
}

} // namespace H265

/// What slice headers need of a sequence parameter set.
struct H265SpsInfo {
    uint32_t width = 0; ///< Before cropping, like `height`.
    uint32_t height = 0;
    uint32_t log2CtbSize = 3;
};

/// What slice headers need of a picture parameter set.
struct H265PpsInfo {
    bool dependent_slice_segments_enabled = false;
    uint32_t num_extra_slice_header_bits = 0;
};

/// Reads the headers of H.265 access units in Annex B form.
class CH265ESParser final : public CESParser {
public:
    int Parse(ByteSpan data, FrameInfo& frame) override;
    int GetFrameType(ByteSpan data) override;
    int GetEncodeType() const override { return kEncodeH265; }
    bool HasPicture(ByteSpan data) override;
    bool IsFrameStart(ByteSpan data) override;

    /// The cropped size in the first sequence parameter set of the data.
    static bool GetPicSize(ByteSpan data, int& width, int& height);

    /// Whether GetFrameType on the data of the last Parse or GetFrameType would give the type that that found. It
    /// would not where a parameter set came after a slice: the slices before it would now be read by its rules.
    bool WouldReadAlike() const { return !m_bSetAfterSlice; }

private:
    // These are false at the first unit that is rejected.
    bool Parse_SP(ByteSpan data, PictureInfo& picture);
    bool ParseNalUnit(const ESUnit& unit, PictureInfo& picture);
    bool ParseSPS(ByteSpan payload, PictureInfo& picture);
    void ParsePPS(ByteSpan payload);
    void ParseSlice(ByteSpan payload, int nalType, PictureInfo& picture) const;

    PictureInfo m_lastKeyInfo;
    H265SpsInfo m_sps;
    H265PpsInfo m_pps;
    bool m_bSetAfterSlice = false;
};

} // namespace Tovra::Vexil
