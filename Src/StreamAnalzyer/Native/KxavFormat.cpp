#include "StreamAnalzyer/Native/KxavFormat.h"

#include "Tools/ByteReader.h"
#include "Tools/Checksum.h"

#include <algorithm>
#include <array>

namespace Tovra::Vexil {
namespace {

constexpr uint8_t kTypeVendorData = 0x55;
constexpr uint8_t kTypeUnclassified = 0x80;
constexpr uint8_t kTypeAudio = 0xF0;
constexpr uint8_t kTypeData = 0xF1;
constexpr uint8_t kTypeSecondData = 0xF2;
constexpr uint8_t kTypeJpeg = 0xFB;
constexpr uint8_t kTypeP = 0xFC;
constexpr uint8_t kTypeI = 0xFD;
constexpr uint8_t kTypeB = 0xFE;

constexpr size_t kExtensionLengthPos = 22;
constexpr uint8_t kVariantWatermark = 6;
constexpr int kLongestTypicalFrame = 10 * 1024 * 1024;

/// By the variant byte.
constexpr std::array<uint8_t, 24> kDataSubKinds{15, 0,  0,  0, 0, 7,  0,  0,  13, 12, 10, 9,
                                                17, 14, 11, 0, 0, 22, 21, 23, 0,  24, 25, 26};
constexpr size_t kEarlyDataSubKindCount = 15;
constexpr int kSubKindVendorZero = 256;
constexpr int kSubKindShortPrefix = 21;
constexpr int kSubKindLongPrefix = 22;
constexpr int kSubKindKeys = 25;

struct KXAVWaterMark {
    uint32_t tag;
    uint32_t crc;
    uint32_t dataLength;
};

int VideoSubtype(uint8_t type, uint8_t variant)
{
    switch (type) {
    case kTypeI:
        return variant == 1 ? kSubtypeIVariant1 : variant == 2 ? kSubtypeIVariant2 : kSubtypeI;
    case kTypeP:
        return variant == 1 ? kSubtypePVariant1 : kSubtypeP;
    case kTypeB:
        return kSubtypeB;
    default:
        return kSubtypeJPEG;
    }
}

/// The fields of a prefix that begins with its own length, which the body then loses.
std::optional<CByteReader> TakePrefix(FrameInfo& frame, size_t clearLength, size_t lengthSize)
{
    const ByteSpan body = frame.Body();
    CByteReader reader(body.first(clearLength));
    const size_t length = lengthSize == 1 ? reader.GetUInt8() : reader.GetUInt16();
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

KXAVFrameHead KXAVFrameHead::Read(std::span<const uint8_t, kKxavHeadSize> bytes)
{
    return {.type = bytes[4],
            .variant = bytes[5],
            .sequence = static_cast<int32_t>(LoadLE32(&bytes[8])),
            .totalLength = static_cast<int32_t>(LoadLE32(&bytes[12])),
            .date = LoadLE32(&bytes[16]),
            .timestampMs = LoadLE16(&bytes[20]),
            .extensionLength = bytes[kExtensionLengthPos],
            .checkByteHolds = Sum8(bytes.first<kKxavHeadSize - 1>()) == bytes[23]};
}

bool KXAVFrameHead::IsWatermark() const
{
    return variant == kVariantWatermark;
}

bool KXAVFrameHead::IsSound() const
{
    return checkByteHolds && totalLength >= PayloadPos() + kKxavTailSize && totalLength < kMaxFrameSize;
}

bool KXAVFrameHead::IsTypical() const
{
    constexpr std::array kTypes{kTypeUnclassified, kTypeAudio, kTypeData, kTypeJpeg, kTypeP, kTypeI, kTypeB};
    return checkByteHolds && totalLength >= 0 && totalLength <= kLongestTypicalFrame &&
           std::ranges::count(kTypes, type) != 0;
}

void KXAVFrameHead::Classify(KxavRevision revision, FrameInfo& frame) const
{
    const bool early = revision == KxavRevision::Early;
    frame.frametype = kFrameUnknown;
    frame.framesubtype = 0;
    if (type >= kTypeJpeg && type <= kTypeB) {
        frame.frametype = kFrameVideo;
        frame.framesubtype = VideoSubtype(type, variant);
    } else if (type == kTypeAudio) {
        frame.frametype = kFrameAudio;
    } else if (type == kTypeData || (type == kTypeSecondData && !early)) {
        frame.frametype = kFrameData;
        if (variant < (early ? kEarlyDataSubKindCount : kDataSubKinds.size()))
            frame.framesubtype = kDataSubKinds[variant];
    } else if (type == kTypeVendorData) {
        frame.frametype = kFrameData;
        frame.framesubtype = variant != 0 ? variant : kSubKindVendorZero;
    }
}

KXAVFrameTail KXAVFrameTail::Read(ByteSpan frame)
{
    const auto tail = frame.last<kKxavTailSize>();
    return {LoadBE32(&tail[0]), LoadLE32(&tail[4])};
}

ByteSpan KxavPayload(ByteSpan frame)
{
    const size_t end = frame.size() - kKxavTailSize;
    // A file can change between its parse and a read by index.
    return frame.first(end).subspan(std::min<size_t>(kKxavHeadSize + frame[kExtensionLengthPos], end));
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
    return block && !block->empty() ? block->subspan(1) : ByteSpan();
}

bool TakeWatermark(FrameInfo& frame)
{
    CByteReader reader(frame.Body());
    KXAVWaterMark mark{};
    if (!reader.ReadBE32(mark.tag) || !reader.ReadUInt32(mark.crc) || !reader.ReadUInt32(mark.dataLength))
        return false;
    frame.framesubtype = WatermarkSubtype(mark.tag, frame.framesubtype);

    const auto data = reader.TakeSpan(mark.dataLength);
    if (data)
        frame.SetBody(*data);
    return data && reader.Remaining() == 0 && Crc32(*data) == mark.crc;
}

} // namespace Tovra::Vexil
