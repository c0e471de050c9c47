#pragma once

// What the H.264, H.265 and SVAC parsers read alike.

#include "ESParse/StartCode.h"
#include "Tools/BitReader.h"

#include <array>
#include <optional>

namespace Tovra::Vexil {

constexpr uint8_t kNalForbiddenBit = 0x80;

/// What the headers of one access unit say.
struct PictureInfo {
    int type = kSubtypeUnknown;
    int rate = 0;
    int width = 0;
    int height = 0;
    int picstruct = kPictureUnknown;

    bool HasSize() const { return width != 0 && height != 0; }
};

struct SpsParam {
    int width = 0;
    int height = 0;
    int rate = 0;
    bool interlaced = false;

    PictureInfo Format() const { return {.rate = rate, .width = width, .height = height}; }
};

struct SliceParam {
    int type = kSubtypeUnknown;
    uint32_t first_mb_in_slice = 0;
    uint32_t slice_type = 0;
    uint32_t frame_num = 0;
    int picstruct = kPictureUnknown;
};

/// Why a header is not accepted. Not every reason has a line for the log.
struct Rejection {
    const char* message = nullptr;
};

/// Empty when the header is accepted.
using Verdict = std::optional<Rejection>;

/// At most `limit` bytes of `payload`, up to the next start code and its zero byte.
ByteSpan UpToNextNal(ByteSpan payload, size_t limit);

/// Reads the first `kSize` bytes of a NAL unit's payload, without their emulation bytes.
template <size_t kSize>
class RbspReader : public BitReader {
public:
    /// `payload` may run on into the following units.
    explicit RbspReader(ByteSpan payload) { Init(RemoveEmulationBytes(UpToNextNal(payload, kSize), m_rbsp)); }
    RbspReader(const RbspReader&) = delete;
    RbspReader& operator=(const RbspReader&) = delete;

private:
    std::array<uint8_t, kSize> m_rbsp;
};

/// More than the fields that are read of any slice header can take.
constexpr size_t kSliceHeaderSize = 48;
/// Enough for a parameter set with its scaling lists.
constexpr size_t kParameterSetSize = 2048;

using SliceHeaderReader = RbspReader<kSliceHeaderSize>;
using ParameterSetReader = RbspReader<kParameterSetSize>;

/// Skips `count` Exp-Golomb codes, signed or not.
void SkipCodes(BitReader& bits, int count);

/// The luma samples that one unit of a cropping offset stands for.
struct CropUnit {
    uint32_t x;
    uint32_t y;
};

/// SubWidthC and SubHeightC by chroma_format_idc.
constexpr std::array<CropUnit, 4> kCropUnits{{{1, 1}, {2, 2}, {2, 1}, {1, 1}}};
constexpr uint32_t kChroma420 = 1;
constexpr uint32_t kChroma444 = 3;

/// Reads the cropping flag and its offsets and gives what they leave of a coded size: 0 where that is no size, or
/// the data has ended.
void ReadCroppedSize(BitReader& bits, int64_t codedWidth, int64_t codedHeight, CropUnit unit, int& width, int& height);

/// Skips the front of the VUI, from aspect_ratio_info_present_flag to the chroma sample locations.
void SkipVuiPictureFormat(BitReader& bits);

/// Reads field_pic_flag and bottom_field_flag.
int ReadFieldFlags(BitReader& bits);

/// Reads timing_info_present_flag and gives the rate behind it: 0 when there is none, or the data ends within it.
int ReadTiming(BitReader& bits, uint32_t ticksPerFrame);

/// Frames per second, truncated; 0 when the values give no rate.
int RateFromTiming(uint32_t timeScale, uint64_t unitsPerFrame);

/// Whether a slice header begins with a 1-bit, which marks the first slice of a picture in H.264 and H.265.
inline bool IsFirstSlice(ByteSpan header)
{
    return !header.empty() && (header[0] & 0x80) != 0;
}

/// Writes the type and structure given, and the rate and size of `format`.
void DescribePicture(FrameInfo& frame, int type, int picstruct, const PictureInfo& format);

} // namespace Tovra::Vexil
