/*
 * Judges whether a frame head is typical enough to identify a stream, and takes data prefixes, key
 * blocks and watermark headers from a frame's body. The prefix and key methods act on
 * `framesubtype`, which must be set before, and leave frames of other kinds alone. Once a prefix
 * or a watermark proves complete, the body is narrowed to the content behind its header.
 */
#include "StreamAnalzyer/Native/KxavFormat.h"

#include "Tools/ByteReader.h"
#include "Tools/Checksum.h"

#include <algorithm>
#include <array>

namespace Tovra::Vexil {
namespace {

constexpr int kLongestTypicalFrame = 10 * 1024 * 1024;

constexpr int kSubKindShortPrefix = 21;
constexpr int kSubKindLongPrefix = 22;
constexpr int kSubKindKeys = 25;

struct KXAVWaterMark {
    uint32_t tag;
    uint32_t crc;
    uint32_t dataLength;
};

/// The fields of a prefix that begins with its own length, which the body then loses.
std::optional<CByteReader> TakePrefix(FrameInfo& frame, size_t clearLength, size_t lengthSize)
{
    const ByteSpan body = frame.Body();
    CByteReader reader(body.first(clearLength));
    const size_t length = lengthSize == 1 ? reader.GetUInt8() : reader.GetUInt16();
    // The stated length includes its own bytes: 4 with a one-byte length leaves 3 for the fields.
    // A length that cannot cover itself, or that reaches beyond the clear bytes, gives nothing and
    // leaves the body whole.
    const auto fields = length >= lengthSize ? reader.TakeReader(length - lengthSize) : std::nullopt;
    if (fields)
        frame.SetBody(body.subspan(length));
    return fields;
}

int WatermarkSubtype(uint32_t tag, int otherwise)
{
    switch (tag) {
    case FourCC("TEXT"):
        return kSubtypeWatermarkText;
    case FourCC("JPEG"):
        return kSubtypeWatermarkJPEG;
    case FourCC("BMP "):
        return kSubtypeWatermarkBMP;
    default:
        return otherwise;
    }
}

} // namespace

bool KXAVFrameHead::IsTypical() const
{
    constexpr std::array kTypes{KxavType::kUnclassified,
                                KxavType::kAudio,
                                KxavType::kData,
                                KxavType::kJpeg,
                                KxavType::kP,
                                KxavType::kI,
                                KxavType::kB};
    // A rarer type, such as kVendorData, fails here although IsSound does not look at the type.
    return checkByteHolds && totalLength >= 0 && totalLength <= kLongestTypicalFrame &&
           std::ranges::count(kTypes, type) != 0;
}

void TakeDataPrefix(FrameInfo& frame, size_t clearLength)
{
    if (frame.framesubtype == kSubKindShortPrefix) {
        if (auto fields = TakePrefix(frame, clearLength, 1)) {
            frame.dataattr1 = fields->GetUInt8();
            frame.dataattr2 = fields->GetUInt8();
            frame.dataattr3 = fields->GetUInt8();
        }
    } else if (frame.framesubtype == kSubKindLongPrefix) {
        if (auto fields = TakePrefix(frame, clearLength, 2)) {
            frame.dataword1 = fields->GetUInt16();
            frame.dataword2 = fields->GetUInt16();
            frame.dataattr4 = static_cast<uint8_t>(fields->GetUInt16());
            frame.dataattr5 = fields->Skip(2) ? fields->GetUInt8() : 0;
        }
    }
}

ByteSpan FindKeyBlock(const FrameInfo& frame, size_t clearLength)
{
    constexpr uint8_t kKeyBlockKind = 3;
    if (frame.framesubtype != kSubKindKeys)
        return {};
    CByteReader reader(frame.Body().first(clearLength));
    if (reader.GetUInt8() != kKeyBlockKind)
        return {};
    // The length counts one byte ahead of the key.
    const auto block = reader.TakeSpan(reader.GetUInt16());
    // A stated length of 33 thus yields a key of 32 bytes.
    return block && !block->empty() ? block->subspan(1) : ByteSpan();
}

bool TakeWatermark(FrameInfo& frame)
{
    CByteReader reader(frame.Body());
    KXAVWaterMark mark{};
    if (!reader.ReadBE32(mark.tag) || !reader.ReadUInt32(mark.crc) || !reader.ReadUInt32(mark.dataLength))
        return false;
    // Set before the data is checked, so a watermark that is cut short still shows its kind.
    frame.framesubtype = WatermarkSubtype(mark.tag, frame.framesubtype);

    const auto data = reader.TakeSpan(mark.dataLength);
    if (data)
        frame.SetBody(*data);
    // Bytes left over behind the data fail the watermark just as a wrong CRC does, though the body
    // has been narrowed by then.
    return data && reader.Remaining() == 0 && Crc32(*data) == mark.crc;
}

} // namespace Tovra::Vexil
