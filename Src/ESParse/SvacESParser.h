#pragma once

#include "ESParse/ESParser.h"
#include "ESParse/NalSyntax.h"

namespace Tovra::Vexil {

namespace Svac {

constexpr int kNalSlice = 1;
constexpr int kNalKeySlice = 2;
constexpr int kNalEnhancementKeySlice = 4;
constexpr int kNalSequenceHeader = 7;
/// The last of the types, from kNalSlice on, that may begin a picture.
constexpr int kNalLastPictureStart = 9;

constexpr int NalType(uint8_t header)
{
    return header >> 2 & 0x0F;
}

constexpr bool IsSlice(int nalType)
{
    return nalType >= kNalSlice && nalType <= kNalEnhancementKeySlice;
}

constexpr bool IsKeySlice(int nalType)
{
    return nalType == kNalKeySlice || nalType == kNalEnhancementKeySlice;
}

} // namespace Svac

/// Reads the headers of SVAC pictures.
class CSvacESParser final : public CESParser {
public:
    /// Leaves `picstruct` alone, and a size or rate that the frame has unless a sequence header replaces it.
    int Parse(ByteSpan data, FrameInfo& frame) override;
    /// kSubtypeP for all but a key picture.
    int GetFrameType(ByteSpan data) override;
    int GetEncodeType() const override { return kEncodeSVAC; }
    bool HasPicture(ByteSpan data) override;
    bool IsFrameStart(ByteSpan data) override;

    /// The coded size and the rate in the payload of a sequence header. It keeps what slices need.
    SpsParam ParseSPS(ByteSpan payload);
    /// `first_mb_in_slice` receives the slice address.
    SliceParam ParseSlice(const ESUnit& unit) const;

private:
    bool m_progressive = false;
    int m_width = 0;
    int m_height = 0;
    int m_rate = kDefaultFrameRate;
};

} // namespace Tovra::Vexil
