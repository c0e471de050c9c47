#include "StreamAnalzyer/MPEG-2/PESParser.h"

#include "ESParse/StartCode.h"
#include "Tools/ByteOrder.h"
#include "Tools/Log.h"

#include <algorithm>

namespace Tovra::Vexil {
namespace {

constexpr size_t kPacketLengthPos = 4;
constexpr size_t kHeaderDataLengthPos = 8;
constexpr size_t kTimeStampSize = 5;

enum class TimeStamps { None, Forbidden, Pts, PtsAndDts };

TimeStamps PtsDtsFlags(ByteSpan pes)
{
    return static_cast<TimeStamps>(ExtractBits16(LoadLE16(&pes[kPESFlagsPos]), 8, 10));
}

bool DeclaresPTS(ByteSpan pes)
{
    return PtsDtsFlags(pes) >= TimeStamps::Pts;
}

bool HasFixedHeader(ByteSpan pes)
{
    if (pes.size() >= kPESFixedHeaderSize)
        return true;
    VX_LOG(kLogError, "PES header must more than %d bytes, actual:%d.\n", static_cast<int>(kPESFixedHeaderSize),
           static_cast<int>(pes.size()));
    return false;
}

uint64_t ReadPTS(std::span<const uint8_t, kTimeStampSize> field, PESMarkers markers)
{
    const auto marked = [&](int index, uint64_t bits) {
        return markers == PESMarkers::Ignore || (field[index] & 1) != 0 ? bits : 0;
    };
    return marked(0, (uint64_t{field[0]} >> 1 & 7) << 30 | uint64_t{field[1]} << 22) |
           marked(2, uint64_t{field[2]} >> 1 << 15 | uint64_t{field[3]} << 7) | marked(4, field[4] >> 1);
}

uint8_t ReadPrivateFlags(ByteSpan pes)
{
    const TimeStamps stamps = PtsDtsFlags(pes);
    const size_t stampCount = stamps == TimeStamps::PtsAndDts ? 2 : stamps == TimeStamps::Pts ? 1 : 0;
    if (stamps == TimeStamps::Forbidden || pes[kHeaderDataLengthPos] <= stampCount * kTimeStampSize)
        return 0;
    const size_t headerLength = PESHeaderLength(pes.first<kPESFixedHeaderSize>());
    return PESPayloadInfo::kFlagsPresent |
           (pes[headerLength - 1] & (PESPayloadInfo::kContinuesFrame | PESPayloadInfo::kMoreFollows));
}

void MarkHeaderOverrun(ByteSpan pes, PESPayloadInfo& payload)
{
    payload.broken = true;
    VX_LOG(kLogError, "Get PayLoad from PES fail, pes_len: %d, pes_header_data_len: %d.\n",
           static_cast<int>(pes.size()), pes[kHeaderDataLengthPos]);
}

} // namespace

bool CPESParser::GetPTS(ByteSpan pes, uint64_t& pts)
{
    if (!HasFixedHeader(pes))
        return false;
    const PESHeader header = *ReadPESHeader(pes, PESMarkers::Ignore);
    if (!header.declaresPts)
        return false;
    // A program stream takes no time stamp from a header that is not all there.
    if (!header.pts || header.headerLength > pes.size()) {
        VX_LOG(kLogError, "PES header is not enough to get PTS, need:%d, actual:%d,headerLen:%d, PTS-DTS.\n",
               static_cast<int>(header.headerLength), static_cast<int>(pes.size()), pes[kHeaderDataLengthPos]);
        return false;
    }
    pts = *header.pts;
    return true;
}

size_t CPESParser::GetPayloadWithParse(ByteSpan pes, PESPayloadInfo& payload)
{
    if (!HasFixedHeader(pes))
        return kPESCodeSize;
    const size_t headerLength = PESHeaderLength(pes.first<kPESFixedHeaderSize>());
    if (pes.size() <= headerLength) {
        MarkHeaderOverrun(pes, payload);
        return kPESCodeSize;
    }

    size_t length = DeclaredPESLength(pes.first<kPESPrefixSize>());
    if (length > pes.size()) {
        payload.broken = true;
        VX_LOG(kLogError, "PES_packet_length(%d) is above than THE input buffer len(%d).\n",
               static_cast<int>(length - kPESPrefixSize), static_cast<int>(pes.size()));
        length = FindNextPESStartCode(pes, kPESPrefixSize);
    }
    if (headerLength > length) {
        MarkHeaderOverrun(pes, payload);
        length = pes.size();
    }
    payload.priority = (pes[kPESFlagsPos] & kPESPriorityBit) != 0;
    payload.privateFlags = ReadPrivateFlags(pes);
    payload.data = pes.subspan(headerLength, length - headerLength);
    return length;
}

size_t DeclaredPESLength(std::span<const uint8_t, kPESPrefixSize> prefix)
{
    return kPESPrefixSize + LoadBE16(&prefix[kPacketLengthPos]);
}

size_t PESHeaderLength(std::span<const uint8_t, kPESFixedHeaderSize> header)
{
    return kPESFixedHeaderSize + header[kHeaderDataLengthPos];
}

std::optional<PESHeader> ReadPESHeader(ByteSpan pes, PESMarkers markers)
{
    if (pes.size() < kPESFixedHeaderSize)
        return std::nullopt;
    PESHeader header{.declaredLength = DeclaredPESLength(pes.first<kPESPrefixSize>()),
                     .headerLength = PESHeaderLength(pes.first<kPESFixedHeaderSize>()),
                     .declaresPts = DeclaresPTS(pes),
                     .pts = std::nullopt};
    constexpr size_t kPTSEnd = kPESFixedHeaderSize + kTimeStampSize;
    if (header.declaresPts && pes.size() >= kPTSEnd && header.headerLength >= kPTSEnd)
        header.pts = ReadPTS(pes.subspan<kPESFixedHeaderSize, kTimeStampSize>(), markers);
    return header;
}

size_t GetPESLength(ByteSpan pes)
{
    if (pes.size() < kPESPrefixSize)
        return kPESCodeSize;
    const size_t length = DeclaredPESLength(pes.first<kPESPrefixSize>());
    return length <= pes.size() ? length : kPESCodeSize;
}

size_t FindNextPESStartCode(ByteSpan bytes, size_t from)
{
    from = std::min(from, bytes.size());
    for (const ESUnit unit : ESUnits(bytes.subspan(from))) {
        if (IsPESStartCode(StartCodeWord(unit.code)))
            return from + unit.pos;
    }
    return bytes.size();
}

size_t LocatePESPayload(ByteSpan pes, ByteSpan& payload)
{
    const size_t length = DeclaredPESLength(pes.first<kPESPrefixSize>());
    const ByteSpan packet = pes.first(std::min(length, pes.size()));
    payload = packet.subspan(std::min(PESHeaderLength(pes.first<kPESFixedHeaderSize>()), packet.size()));
    return length;
}

} // namespace Tovra::Vexil
