#include "FileAnalzyer/ASF/ASFDataObject.h"

#include "FileAnalzyer/ASF/ASFObject.h"
#include "Pipeline/IndexedFile.h"
#include "Tools/ByteReader.h"
#include "Tools/Log.h"

namespace Tovra::Vexil {
namespace {

constexpr Guid kDataObject = MakeGuid(0x75B22636, 0x668E, 0x11CF, 0xA6D9'00AA0062CE6C);
constexpr size_t kDataObjectHeadSize = 50;

constexpr Guid kIndexObjects[] = {
    MakeGuid(0x33000890, 0xE5B1, 0x11CF, 0x89F4'00A0C90349CB), // Simple Index
    MakeGuid(0xD6E229D3, 0x35DA, 0x11D1, 0x9034'00A0C90349BE), // Index
    MakeGuid(0xFEB103F8, 0x12AD, 0x4C64, 0x840F'2A1D2F7AD48C), // Media Object Index
    MakeGuid(0x3CB73FD0, 0x0C4A, 0x4803, 0x953D'EDF7B6228F0C), // Timecode Index
};

constexpr uint8_t kErrorCorrectionPresent = 0x80;
constexpr uint8_t kErrorCorrectionLengthType = 0x60;
constexpr uint8_t kErrorCorrectionDataLength = 0x0F;
constexpr uint8_t kMultiplePayloadsPresent = 0x01;
constexpr uint8_t kPayloadCountMask = 0x3F;
constexpr uint8_t kKeyFrameBit = 0x80;

// Where the two bits that give the width of a field stand: in the Length Type Flags,
constexpr int kSequenceType = 1;
constexpr int kPaddingLengthType = 3;
constexpr int kPacketLengthType = 5;
// in the Property Flags,
constexpr int kReplicatedDataLengthType = 0;
constexpr int kOffsetLengthType = 2;
constexpr int kObjectNumberLengthType = 4;
// and in the Payload Flags.
constexpr int kPayloadLengthType = 6;

constexpr size_t kSendTimeAndDurationSize = 6;
/// Media Object Size and Presentation Time.
constexpr size_t kReplicatedFieldsSize = 8;
/// In place of a Replicated Data Length.
constexpr uint32_t kCompressedPayload = 1;

struct ASF_PAYLOAD_PARSING_INFO {
    bool multiplePayloads;
    uint8_t propertyFlags;
    uint32_t paddingLength;
};

enum class PayloadHead { Read, Compressed, Cut };

bool IsIndexObject(ByteSpan bytes)
{
    return std::ranges::any_of(kIndexObjects, [bytes](const Guid& guid) { return StartsWithGuid(bytes, guid); });
}

/// A field of 0, 1, 2 or 4 bytes.
[[nodiscard]] bool ReadLengthField(CByteReader& reader, uint8_t flags, int lengthType, uint32_t& value)
{
    constexpr size_t kWidths[] = {0, 1, 2, 4};
    const auto field = reader.TakeSpan(kWidths[flags >> lengthType & 3]);
    if (!field)
        return false;
    value = 0;
    for (size_t i = 0; i < field->size(); ++i)
        value |= uint32_t{(*field)[i]} << 8 * i;
    return true;
}

bool SkipErrorCorrectionData(CByteReader& packet)
{
    const uint8_t flags = packet.Rest().front();
    if ((flags & kErrorCorrectionPresent) == 0)
        return true;
    return packet.Skip(1 + ((flags & kErrorCorrectionLengthType) == 0 ? flags & kErrorCorrectionDataLength : 0));
}

std::optional<ASF_PAYLOAD_PARSING_INFO> ReadPayloadParsingInfo(CByteReader& packet)
{
    ASF_PAYLOAD_PARSING_INFO info{};
    uint8_t flags = 0;
    uint32_t unused = 0;
    if (!packet.ReadUInt8(flags) || !packet.ReadUInt8(info.propertyFlags) ||
        !ReadLengthField(packet, flags, kPacketLengthType, unused) ||
        !ReadLengthField(packet, flags, kSequenceType, unused) ||
        !ReadLengthField(packet, flags, kPaddingLengthType, info.paddingLength) ||
        !packet.Skip(kSendTimeAndDurationSize))
        return std::nullopt;
    info.multiplePayloads = (flags & kMultiplePayloadsPresent) != 0;
    return info;
}

/// Up to the end of the replicated data, which for a compressed payload is the time delta of its sub-payloads.
PayloadHead ReadPayloadHead(CByteReader& packet, uint8_t propertyFlags, ASF_PAYLOAD_INFO& payload, uint8_t& timeDelta)
{
    uint8_t stream = 0;
    uint32_t replicatedLength = 0;
    if (!packet.ReadUInt8(stream) ||
        !ReadLengthField(packet, propertyFlags, kObjectNumberLengthType, payload.mediaObjectNumber) ||
        !ReadLengthField(packet, propertyFlags, kOffsetLengthType, payload.offsetIntoMediaObject) ||
        !ReadLengthField(packet, propertyFlags, kReplicatedDataLengthType, replicatedLength))
        return PayloadHead::Cut;
    payload.streamNumber = stream & ~kKeyFrameBit;
    payload.keyFrame = (stream & kKeyFrameBit) != 0;
    if (replicatedLength == kCompressedPayload)
        return packet.ReadUInt8(timeDelta) ? PayloadHead::Compressed : PayloadHead::Cut;

    // The time is taken from its usual place even where the replicated data is too short to reach it.
    if (const ByteSpan fields = packet.Rest(); fields.size() >= kReplicatedFieldsSize) {
        payload.mediaObjectSize = replicatedLength >= kReplicatedFieldsSize ? LoadLE32(fields.data()) : 0;
        payload.presentationTime = LoadLE32(&fields[sizeof(uint32_t)]);
    }
    return packet.Skip(replicatedLength) ? PayloadHead::Read : PayloadHead::Cut;
}

} // namespace

int CASFDataObject::Parse(CFileReader& reader, uint32_t packetSize)
{
    std::array<uint8_t, kDataObjectHeadSize> head;
    if (const int64_t count = reader.Read(head.data(), head.size()); count != std::ssize(head))
        return count < 0 ? kErrFileRead : kErrBadFormat;
    if (!StartsWithGuid(head, kDataObject) || packetSize == 0 || packetSize > kMaxFrameSize)
        return kErrBadFormat;

    CByteBuffer block;
    if (block.Resize(std::max(kFileBlockSize / packetSize, 1U) * packetSize) != kOk)
        return kErrOutOfMemory;
    for (;;) {
        const int64_t blockOffset = reader.Tell();
        const int64_t count = reader.Read(block.GetData(), block.GetLength());
        if (count <= 0)
            return count < 0 ? kErrFileRead : kOk;
        for (int64_t pos = 0; pos < count; pos += packetSize) {
            const ByteSpan rest = block.Bytes().first(count).subspan(pos);
            if (IsIndexObject(rest) || !m_listener.OnPacket(blockOffset + pos))
                return kOk;
            ParsePacket(rest.first(std::min<size_t>(packetSize, rest.size())), packetSize, blockOffset + pos);
        }
    }
}

void CASFDataObject::ParsePacket(ByteSpan packet, uint32_t packetSize, int64_t fileOffset)
{
    CByteReader reader(packet);
    const auto info = SkipErrorCorrectionData(reader) ? ReadPayloadParsingInfo(reader) : std::nullopt;
    uint8_t payloadFlags = 1;
    if (!info || (info->multiplePayloads && !reader.ReadUInt8(payloadFlags)))
        return;

    for (int left = payloadFlags & kPayloadCountMask; left > 0; --left) {
        ASF_PAYLOAD_INFO payload{};
        uint8_t timeDelta = 0;
        const PayloadHead head = ReadPayloadHead(reader, info->propertyFlags, payload, timeDelta);
        if (head == PayloadHead::Cut)
            return;

        // A single payload takes what the padding leaves of the packet.
        auto length = static_cast<uint32_t>(packetSize - reader.Position());
        if (info->multiplePayloads) {
            if (!ReadLengthField(reader, payloadFlags, kPayloadLengthType, length))
                return;
        } else if (info->paddingLength <= length) {
            length -= info->paddingLength;
        } else {
            return;
        }

        payload.fileOffset = fileOffset + static_cast<int64_t>(reader.Position());
        const auto data = reader.TakeSpan(length);
        if (!data)
            return;
        if (head == PayloadHead::Compressed) {
            DeliverSubPayloads(payload, timeDelta, *data);
        } else {
            payload.data = *data;
            m_listener.OnPayload(payload);
        }
    }
}

/// Each sub-payload is a size byte and a whole media object. The offset field of the payload holds the presentation
/// time of the first one, and the objects that follow it have the next numbers.
void CASFDataObject::DeliverSubPayloads(ASF_PAYLOAD_INFO payload, uint8_t timeDelta, ByteSpan data)
{
    const int64_t fileOffset = payload.fileOffset;
    const uint32_t firstTime = payload.offsetIntoMediaObject;
    payload.offsetIntoMediaObject = 0;
    payload.wholeObject = true;
    CByteReader reader(data);
    for (uint32_t n = 0; reader.Remaining() != 0; ++n, ++payload.mediaObjectNumber) {
        const uint8_t size = reader.GetUInt8();
        payload.fileOffset = fileOffset + static_cast<int64_t>(reader.Position());
        const auto object = reader.TakeSpan(size);
        if (!object) {
            VX_LOG(kLogWarning, "ASF sub-payload of %u bytes runs past its payload\n", unsigned{size});
            return;
        }
        if (size == 0)
            continue;
        payload.data = *object;
        payload.mediaObjectSize = size;
        payload.presentationTime = firstTime + n * timeDelta;
        m_listener.OnPayload(payload);
    }
}

} // namespace Tovra::Vexil
