/*
 * Walks the start codes of MPEG-4 Part 2 data and reads size, rate and picture type from the bits
 * behind them. Parse and GetPicSize both take the size from a video object layer: Parse also
 * derives the rate and gives up at a VOP, while GetPicSize handles studio layers too, guided by
 * the profile byte of a preceding visual object sequence. They share ReadVol and ReadSize, which
 * rely on the reader standing exactly where the step before left it. GetVolFrameRate matches fixed
 * bit patterns instead.
 */
#include "ESParse/MPEG4ESParser.h"

#include "ESParse/NalSyntax.h"
#include "Tools/Log.h"
#include "Tools/Utility.h"

#include <algorithm>

namespace Tovra::Vexil {

using namespace MPEG4;

namespace {

constexpr uint32_t kVisualObjectVideo = 1;
constexpr uint32_t kExtendedPar = 15;
constexpr int kVbvParameterBits = 79;
constexpr uint8_t kSpriteVopBits = 0xC0;

// video_object_layer_shape
constexpr uint32_t kShapeRectangular = 0;
constexpr uint32_t kShapeBinaryOnly = 2;
constexpr uint32_t kShapeGrayscale = 3;

constexpr uint32_t kSimpleStudioObject = 14;
constexpr uint32_t kCoreStudioObject = 15;
constexpr uint32_t kStudioProfileGroup = 0xE;
constexpr uint32_t kFirstStudioProfile = 0xE1;
constexpr uint32_t kLastStudioProfile = 0xE8;
constexpr uint32_t kStudioBitDepth = 10;

constexpr int kSizeBits = 13;
constexpr int kStudioSizeBits = 14;

struct Vol {
    // Stays 1 when the layer carries no identifier; the shape extension and the scalability bit
    // are then not looked for.
    uint32_t verid = 1;
    uint32_t shape = kShapeRectangular;
    uint32_t resolution = 0; ///< vop_time_increment_resolution
    uint32_t increment = 0;  ///< fixed_vop_time_increment; 0 when the rate is not fixed.
};

bool IsVol(uint8_t code)
{
    return code >= kFirstVol && code <= kLastVol;
}

// Takes at most 12 bits. The seven behind a set first bit must be skipped, or they would be read
// as the type.
bool IsVideoObject(ByteSpan visualObject)
{
    BitReader bits(visualObject);
    if (bits.ReadBit()) // is_visual_object_identifier
        bits.SkipBits(4 + 3);
    return bits.ReadBits(4) == kVisualObjectVideo;
}

uint32_t ReadObjectType(BitReader& bits)
{
    bits.SkipBits(1); // random_accessible_vol
    return bits.ReadBits(8);
}

/// ISO/IEC 14496-2 6.2.3, from is_object_layer_identifier to fixed_vop_time_increment.
Vol ReadVol(BitReader& bits)
{
    Vol vol;
    if (bits.ReadBit()) {
        vol.verid = bits.ReadBits(4);
        bits.SkipBits(3); // video_object_layer_priority
    }
    if (bits.ReadBits(4) == kExtendedPar)
        bits.SkipBits(8 + 8);
    if (bits.ReadBit()) { // vol_control_parameters
        bits.SkipBits(2 + 1);
        if (bits.ReadBit())
            bits.SkipBits(kVbvParameterBits);
    }
    vol.shape = bits.ReadBits(2);
    if (vol.shape == kShapeGrayscale && vol.verid != 1)
        bits.SkipBits(4); // video_object_layer_shape_extension

    bits.SkipBits(1);
    vol.resolution = bits.ReadBits(16);
    bits.SkipBits(1);
    if (bits.ReadBit()) { // fixed_vop_rate
        // The field is just wide enough for the largest value below the resolution: 24 for a
        // resolution of 25, which takes 5 bits. The max keeps a resolution of 0 from wrapping
        // round.
        vol.increment = bits.ReadBits(GetBitLength(std::max(vol.resolution, 1U) - 1));
    }
    return vol;
}

/// Reads the two fields, each behind its marker bit. Writes nothing when one is 0 or lies beyond the data.
bool ReadSize(BitReader& bits, int fieldBits, int& width, int& height)
{
    bits.SkipBits(1);
    const uint32_t layerWidth = bits.ReadBits(fieldBits);
    bits.SkipBits(1);
    const uint32_t layerHeight = bits.ReadBits(fieldBits);
    if (bits.Overran() || layerWidth == 0 || layerHeight == 0)
        return false;
    width = static_cast<int>(layerWidth);
    height = static_cast<int>(layerHeight);
    return true;
}

// Expects the reader just behind the object type. For an accepted rectangular layer it leaves the
// reader at the marker bit where ReadSize begins.
Verdict ReadStudioFormat(BitReader& bits, uint32_t& shape)
{
    bits.SkipBits(4); // video_object_layer_verid
    shape = bits.ReadBits(2);
    bits.SkipBits(4 + 1); // video_object_layer_shape_extension, progressive_sequence
    if (shape == kShapeBinaryOnly)
        return {};
    bits.SkipBits(1); // rgb_components
    if (bits.ReadBits(2) == 0)
        return Rejection{"MPEG4 illegal chroma format"};
    if (bits.ReadBits(4) != kStudioBitDepth)
        return Rejection{"MPEG4 error patch"};
    return {};
}

// A Rejection without a message is a failure that GetPicSize does not log. Width and height keep
// their values on any rejection.
Verdict ReadVolSize(ByteSpan payload, uint32_t profile, int& width, int& height)
{
    BitReader bits(payload);
    const uint32_t objectType = ReadObjectType(bits);
    if (objectType == kSimpleStudioObject || objectType == kCoreStudioObject) {
        // Without a visual object sequence before the layer the profile is 0, so a studio object
        // is rejected here.
        if (profile >> 4 != kStudioProfileGroup)
            return Rejection{"MPEG4 Invalid data."};
        uint32_t shape = 0;
        if (const Verdict rejection = ReadStudioFormat(bits, shape))
            return rejection;
        if (shape == kShapeRectangular)
            return ReadSize(bits, kStudioSizeBits, width, height) ? Verdict{} : Rejection{};
    } else if (profile >= kFirstStudioProfile && profile <= kLastStudioProfile) {
        return Rejection{"MPEG4 error patch"};
    }

    const Vol vol = ReadVol(bits);
    if (vol.shape != kShapeRectangular || vol.resolution == 0 || !ReadSize(bits, kSizeBits, width, height))
        return Rejection{};
    return {};
}

} // namespace

int CMPEG4ESParser::Parse(ByteSpan data, FrameInfo& frame)
{
    for (const ESUnit unit : ESUnits(data)) {
        if (unit.code == kVop || (unit.code == kVisualObject && !IsVideoObject(unit.rest)))
            return -1;
        if (!IsVol(unit.code))
            continue;

        // The payload ends at the next start code, so a truncated layer shows as an overrun
        // instead of borrowing bits from the next unit.
        BitReader bits(unit.Payload());
        // The type is not used, but its 9 bits have to be consumed before ReadVol.
        ReadObjectType(bits);
        const Vol vol = ReadVol(bits);
        if (bits.Overran())
            return -1;
        // Whole frames per second: 30000 / 1001 gives 29. Without a fixed rate the caller's value
        // stays, unless it is 0. The rate is written before the size is checked, so it can change
        // even when the result is -1.
        if (vol.increment != 0)
            frame.rate = static_cast<int>(vol.resolution / vol.increment);
        if (frame.rate == 0)
            frame.rate = kDefaultFrameRate;

        // A layer of shape alone, unless it is scalable, may be followed by one with pictures.
        if (vol.shape == kShapeBinaryOnly && (vol.verid == 1 || !bits.ReadBit()))
            continue;
        // A scalable layer of shape alone gets here too, and fails on its shape.
        int width = 0;
        int height = 0;
        if (vol.shape != kShapeRectangular || !ReadSize(bits, kSizeBits, width, height))
            return -1;
        frame.width = width;
        frame.height = height;
        return 0;
    }
    return -1;
}

int CMPEG4ESParser::GetFrameType(ByteSpan data)
{
    for (const ESUnit unit : ESUnits(data)) {
        if (unit.code == kVop && !unit.rest.empty())
            return VopType(unit.rest[0]);
    }
    return kSubtypeUnknown;
}

bool CMPEG4ESParser::HasPicture(ByteSpan data)
{
    return AnyUnit(data, [](const ESUnit& unit) { return unit.code == kVop; });
}

// A sprite VOP has both top bits set and does not start a frame, although GetFrameType reports it
// as predicted.
bool CMPEG4ESParser::IsFrameStart(ByteSpan data)
{
    return AnyUnit(data, [](const ESUnit& unit) {
        return unit.code == kVop && !unit.rest.empty() && (unit.rest[0] & kSpriteVopBits) != kSpriteVopBits;
    });
}

bool CMPEG4ESParser::GetPicSize(ByteSpan data, int& width, int& height)
{
    uint32_t profile = 0;
    for (const ESUnit unit : ESUnits(data)) {
        if (unit.code == kVisualObjectSequence && !unit.rest.empty())
            profile = unit.rest[0];
        if (!IsVol(unit.code))
            continue;
        const Verdict rejection = ReadVolSize(unit.Payload(), profile, width, height);
        if (rejection && rejection->message)
            VX_LOG(kLogError, "%s", rejection->message);
        // The first layer decides, accepted or not; unlike Parse, this never moves on to a later
        // one.
        return !rejection;
    }
    return false;
}

// The caller must initialise `rateFromVol`, which is only ever set to true here. When no pattern
// matches, the rate stays as it was.
void CMPEG4ESParser::GetVolFrameRate(ByteSpan vol, FrameInfo& frame, bool& rateFromVol)
{
    if (vol.size() < kVolRateBytes)
        return;
    const uint64_t word = LoadBE64(vol.data());
    // Bits count from the top of the first byte. The left shift drops what precedes the field, the
    // right shift what follows it, so field(8, 16) is the second and third byte.
    const auto field = [word](int firstBit, int count) { return static_cast<int>(word << firstBit >> (64 - count)); };

    if (field(8, 16) == 0xC888) {
        // The increment always takes 15 bits, whatever the resolution.
        if (const int increment = field(43, 15))
            frame.rate = field(25, 16) / increment;
    } else if (field(0, 16) == 0x0086) {
        constexpr int kMaxRate = 30;
        const int resolution = field(22, 16);
        // A resolution of 25 is taken as the rate itself; a larger one such as 30000 gives the
        // default.
        frame.rate = resolution <= kMaxRate ? resolution : kDefaultFrameRate;
    } else if (field(0, 32) == 0x00C80880) {
        frame.rate = field(36, 5);
    } else if (field(0, 16) == 0x00CA) {
        frame.rate = field(40, 5);
        rateFromVol = true;
    }
}

} // namespace Tovra::Vexil
