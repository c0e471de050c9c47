/*
 * Finds the picture size by stepping from marker to marker, from the start of the image to its
 * first frame header. That header settles the result, good or bad, and the outputs are written
 * only on success.
 */
#include "ESParse/JPEGESParser.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

namespace {

// ITU-T T.81 table B.1.
constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kSof0 = 0xC0;
constexpr uint8_t kSof3 = 0xC3;
constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kEoi = 0xD9;

constexpr size_t kMarkerSize = 2;
constexpr size_t kLengthSize = 2;

// A frame header (T.81 B.2.2), from its length field.
constexpr size_t kPrecisionOffset = 2;
constexpr size_t kHeightOffset = 3;
constexpr size_t kWidthOffset = 5;
constexpr size_t kMinFrameHeaderSize = 7;
constexpr uint8_t kMaxPrecision = 16;

bool ReadFrameHeader(ByteSpan segment, int& width, int& height)
{
    // The caller guarantees these two bytes. The length check then covers all fixed offsets below,
    // the last byte being at 6.
    const size_t length = LoadBE16(segment.data());
    if (length < kMinFrameHeaderSize || length > segment.size())
        return false;
    if (segment[kPrecisionOffset] == 0 || segment[kPrecisionOffset] > kMaxPrecision)
        return false;
    // A height of 0 is left to a DNL marker behind the first scan.
    const int lines = LoadBE16(&segment[kHeightOffset]);
    const int samplesPerLine = LoadBE16(&segment[kWidthOffset]);
    if (lines == 0 || samplesPerLine == 0)
        return false;
    width = samplesPerLine;
    height = lines;
    return true;
}

} // namespace

bool CJPEGESParser::GetPicSize(ByteSpan data, int& width, int& height)
{
    bool inImage = false;
    size_t pos = 0;
    while (pos + kMarkerSize + kLengthSize <= data.size()) {
        const uint8_t marker = data[pos + 1];
        const bool isMarker = data[pos] == kMarkerPrefix && marker >= kSof0 && marker != kMarkerPrefix;
        // Anything before the start of the image, and any stray byte after it, is passed one byte
        // at a time.
        if (!isMarker || (!inImage && marker != kSoi)) {
            ++pos;
            continue;
        }
        inImage = true;
        pos += kMarkerSize;
        if (marker <= kSof3)
            return ReadFrameHeader(data.subspan(pos), width, height);
        // The length includes its own two bytes, so adding it lands on the next marker. Start and
        // end markers have no length field.
        if (marker != kSoi && marker != kEoi)
            pos += LoadBE16(&data[pos]);
    }
    return false;
}

} // namespace Tovra::Vexil
