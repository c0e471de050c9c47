#pragma once

#include "ESParse/ESParser.h"
#include "ESParse/NalSyntax.h"

namespace Tovra::Vexil {

namespace H264 {

// nal_unit_type, H.264 table 7-1.
constexpr int kNalSlice = 1;
constexpr int kNalIdrSlice = 5;
constexpr int kNalSei = 6;
constexpr int kNalSps = 7;
constexpr int kNalPps = 8;
constexpr int kNalDelimiter = 9;

constexpr int NalType(uint8_t header)
{
    return header & 0x1F;
}

constexpr bool IsSlice(int nalType)
{
    return nalType == kNalSlice || nalType == kNalIdrSlice;
}

/// Whether such a unit stands before the slices of its access unit.
constexpr bool LeadsAccessUnit(int nalType)
{
    return nalType >= kNalSei && nalType <= kNalDelimiter;
}

inline bool BeginsPicture(const ESUnit& unit)
{
    return IsSlice(NalType(unit.code)) && IsFirstSlice(unit.rest);
}

/// Whether the unit can be the first of an access unit.
inline bool BeginsFrame(const ESUnit& unit)
{
    return LeadsAccessUnit(NalType(unit.code)) || BeginsPicture(unit);
}

} // namespace H264

/// Reads the headers of H.264 access units in Annex B form.
class CH264ESParser final : public CESParser {
public:
    /// What the last Parse read of the slices, so that its caller need not find them again.
    struct ParsedSlices {
        int firstType = kSubtypeUnknown; ///< Of the first slice that has a header, as GetFrameType gives it.
        int picstruct = kPictureUnknown; ///< Of all slices together.
        /// False when a sequence parameter set came after a slice: that one was read by other rules than the data
        /// would be read by now.
        bool current = true;
    };

    int Parse(ByteSpan data, FrameInfo& frame) override;
    int GetFrameType(ByteSpan data) override;
    bool ParseWritesFrameType() const override { return true; }
    int GetEncodeType() const override { return kEncodeH264; }
    bool HasPicture(ByteSpan data) override;
    bool IsFrameStart(ByteSpan data) override;

    /// Reads the payload behind the NAL header and keeps what slices need of it. A rejected set gives zeros.
    SpsParam ParseSPS(ByteSpan payload);
    /// Reads the payload behind the NAL header by the rules of the last accepted sequence parameter set.
    SliceParam ParseSlice(ByteSpan payload) const;
    /// The structure of the last slice in the data.
    int GetPicStruct(ByteSpan data) const;
    /// The size in the first sequence parameter set of the data.
    static bool GetPicSize(ByteSpan data, int& width, int& height);

    const ParsedSlices& LastParse() const { return m_lastParse; }

private:
    void OnNalUnit(const ESUnit& unit, PictureInfo& picture);

    PictureInfo m_lastKeyInfo;
    PictureInfo m_spsInfo;
    ParsedSlices m_lastParse;
    bool m_bFirstSliceRead = false;
    bool m_frameMbsOnly = true;
    int m_frameNumBits = 4;
};

} // namespace Tovra::Vexil
