#pragma once

#include "ESParse/ESParser.h"

namespace Tovra::Vexil {

namespace MPEG4 {

// The byte behind 00 00 01, ISO/IEC 14496-2 table 6-3.
constexpr uint8_t kFirstVideoObject = 0x00;
constexpr uint8_t kFirstVol = 0x20;
constexpr uint8_t kLastVol = 0x2F;
constexpr uint8_t kVisualObjectSequence = 0xB0;
constexpr uint8_t kUserData = 0xB2;
constexpr uint8_t kGroupOfVop = 0xB3;
constexpr uint8_t kVisualObject = 0xB5;
constexpr uint8_t kVop = 0xB6;

/// The picture type in the byte behind a VOP start code. A sprite VOP counts as predicted.
constexpr int VopType(uint8_t first)
{
    constexpr int kTypes[] = {kSubtypeI, kSubtypeP, kSubtypeB, kSubtypeP};
    return kTypes[first >> 6];
}

} // namespace MPEG4

/// Reads the headers of MPEG-4 Part 2 video. It keeps nothing between frames.
class CMPEG4ESParser final : public CESParser {
public:
    /// The bytes behind a VOL start code that GetVolFrameRate needs.
    static constexpr size_t kVolRateBytes = 8;

    /// Writes the size and rate of a rectangular video object layer, or gives -1. The type is left to GetFrameType.
    int Parse(ByteSpan data, FrameInfo& frame) override;
    int GetFrameType(ByteSpan data) override;
    int GetEncodeType() const override { return kEncodeMPEG4; }
    bool HasPicture(ByteSpan data) override;
    bool IsFrameStart(ByteSpan data) override;

    /// The size in the first video object layer of the data, which may be of a studio profile.
    static bool GetPicSize(ByteSpan data, int& width, int& height);
    /// Writes `rate` when the bytes behind a VOL start code are those of an encoder known to put it at a fixed place.
    /// Sets `rateFromVol` when that rate holds over the one in user data.
    static void GetVolFrameRate(ByteSpan vol, FrameInfo& frame, bool& rateFromVol);
};

} // namespace Tovra::Vexil
