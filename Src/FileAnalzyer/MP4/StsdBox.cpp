#include "FileAnalzyer/MP4/StsdBox.h"

#include "AVTool/Adts.h"
#include "AVTool/SampleFormat.h"
#include "FileAnalzyer/MP4/CodecTables.h"
#include "Tools/Log.h"

namespace Tovra::Vexil {
namespace {

constexpr size_t kEntryCountSize = 4;

// VisualSampleEntry and AudioSampleEntry of ISO/IEC 14496-12 12.1.3 and 12.2.3, from their size field.
constexpr size_t kVisualEntrySize = 86;
constexpr size_t kWidthOffset = 32;
constexpr size_t kHeightOffset = 34;
constexpr size_t kAudioEntrySize = 36;
constexpr size_t kChannelCountOffset = 24;
constexpr size_t kSampleSizeOffset = 26;
constexpr size_t kSampleRateOffset = 32; ///< The integer half of a 16.16 value.

// Version 1 of QuickTime's sound description goes on with samples per packet, bytes per packet of one channel, bytes
// per packet of all channels (a "frame") and bytes per sample.
constexpr size_t kSoundVersionOffset = 16;
constexpr size_t kPacketFieldsSize = 16;
constexpr size_t kBytesPerFrameOffset = 8;

// The descriptors of ISO/IEC 14496-1 7.2.6.
constexpr uint8_t kEsDescrTag = 3;
constexpr uint8_t kDecoderConfigDescrTag = 4;
constexpr uint8_t kDecSpecificInfoTag = 5;
constexpr size_t kEsIdSize = 2;
constexpr uint8_t kStreamDependenceFlag = 0x80;
constexpr uint8_t kUrlFlag = 0x40;
constexpr uint8_t kOcrStreamFlag = 0x20;
constexpr size_t kStreamTypeToBitratesSize = 12;
/// The sizes below which these two cannot hold a DecoderSpecificInfo.
constexpr uint32_t kMinEsDescrSize = 20;
constexpr uint32_t kMinDecoderConfigSize = 15;

// The fixed parts of the configuration records of ISO/IEC 14496-15 5.3.3.1 and 8.3.3.1.
constexpr size_t kAvcRecordHeadSize = 5;
constexpr uint8_t kSpsCountMask = 0x1F;
constexpr size_t kHevcRecordHeadSize = 22;

struct EsdsInfo {
    uint8_t objectType = 0;
    ByteSpan decoderSpecificInfo;
};

uint32_t ReadDescriptorLength(CByteReader& reader)
{
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t byte = reader.GetUInt8();
        length = length << 7 | (byte & 0x7F);
        if ((byte & 0x80) == 0)
            break;
    }
    return length;
}

/// ES_ID, the flags, and the fields that they announce, in the order of ISO/IEC 14496-1 7.2.6.5.
bool SkipEsDescriptorFields(CByteReader& reader)
{
    uint8_t flags = 0;
    uint8_t urlLength = 0;
    if (!reader.Skip(kEsIdSize) || !reader.ReadUInt8(flags))
        return false;
    if ((flags & kStreamDependenceFlag) != 0 && !reader.Skip(kEsIdSize))
        return false;
    if ((flags & kUrlFlag) != 0 && !(reader.ReadUInt8(urlLength) && reader.Skip(urlLength)))
        return false;
    return (flags & kOcrStreamFlag) == 0 || reader.Skip(kEsIdSize);
}

/// Reads as far as the descriptors are as expected.
EsdsInfo GetESDSInfo(const Box& box)
{
    EsdsInfo esds;
    CByteReader reader(box.behind);
    if (!reader.Skip(kVersionAndFlagsSize))
        return esds;
    const bool entered = reader.GetUInt8() == kEsDescrTag
                             ? ReadDescriptorLength(reader) >= kMinEsDescrSize && SkipEsDescriptorFields(reader)
                             : reader.Skip(kEsIdSize);
    if (!entered || reader.GetUInt8() != kDecoderConfigDescrTag)
        return esds;

    const uint32_t configSize = ReadDescriptorLength(reader);
    esds.objectType = reader.GetUInt8();
    if (configSize >= kMinDecoderConfigSize && reader.Skip(kStreamTypeToBitratesSize) &&
        reader.GetUInt8() == kDecSpecificInfoTag)
        esds.decoderSpecificInfo = reader.TakeSpan(ReadDescriptorLength(reader)).value_or(ByteSpan());
    return esds;
}

void LogShortRecord(const char* recordName, const Box& box)
{
    VX_LOG(kLogError, "Get%sInfo Param Error %p, %d \n", recordName, static_cast<const void*>(box.behind.data()),
           static_cast<int>(kBoxHeaderSize + box.behind.size()));
}

} // namespace

void CStsdBox::Parse(const Box& box, TrackKind kind)
{
    CByteReader reader(box.Body());
    if (box.IsCut() || !reader.Skip(kVersionAndFlagsSize + kEntryCountSize))
        return;
    if (kind == TrackKind::kVideo)
        ParseVisualEntry(reader);
    else if (kind == TrackKind::kAudio)
        ParseAudioEntry(reader);
}

void CStsdBox::ParseVisualEntry(CByteReader reader)
{
    const uint8_t* entry = reader.Take(kVisualEntrySize);
    if (!entry)
        return;
    m_encodeType = Mp4VideoFourccToEncodeType(LoadBE32(entry + kBoxTypeOffset));
    m_width = LoadBE16(entry + kWidthOffset);
    m_height = LoadBE16(entry + kHeightOffset);

    // Without a box named esds, the first child is tried as one: its descriptor tags decide. Not for H.264 and H.265,
    // whose first child is their configuration record, and a long parameter set there can pass for descriptors.
    const ByteSpan children = reader.Rest();
    const std::optional<size_t> esdsOffset = FindFourcc(FourCC("esds"), children);
    const bool guess = m_encodeType != kEncodeH264 && m_encodeType != kEncodeH265;
    if (const auto box = esdsOffset || guess ? ReadBox(children.subspan(esdsOffset.value_or(0))) : std::nullopt) {
        const EsdsInfo esds = GetESDSInfo(*box);
        if (const int encodeType = Mp4VideoObjectTypeToEncodeType(esds.objectType))
            m_encodeType = encodeType;
        m_codecData.assign(esds.decoderSpecificInfo.begin(), esds.decoderSpecificInfo.end());
    }

    if (m_encodeType == kEncodeH264) {
        if (const auto box = SearchBox(FourCC("avcC"), children))
            GetAVCCInfo(*box);
    } else if (m_encodeType == kEncodeH265) {
        if (const auto box = SearchBox(FourCC("hvcC"), children))
            GetHVCCInfo(*box);
    }
}

void CStsdBox::ParseAudioEntry(CByteReader reader)
{
    const uint8_t* entry = reader.Take(kAudioEntrySize);
    if (!entry)
        return;
    m_encodeType = Mp4AudioFourccToEncodeType(LoadBE32(entry + kBoxTypeOffset));
    m_channels = LoadBE16(entry + kChannelCountOffset);
    m_bitsPerSample = LoadBE16(entry + kSampleSizeOffset);
    m_sampleRate = LoadBE16(entry + kSampleRateOffset);
    if (LoadBE16(entry + kSoundVersionOffset) == 1 && reader.Remaining() >= kPacketFieldsSize) {
        m_samplesPerPacket = LoadBE32(reader.Rest().data());
        m_packetSize = LoadBE32(&reader.Rest()[kBytesPerFrameOffset]);
    }

    // QuickTime lengthens its entries and wraps the configuration in a further box.
    const auto box = m_encodeType == kEncodeAAC ? SearchBox(FourCC("esds"), reader.Rest()) : std::nullopt;
    if (!box)
        return;
    const EsdsInfo esds = GetESDSInfo(*box);
    if (const int encodeType = Mp4AudioObjectTypeToEncodeType(esds.objectType))
        m_encodeType = encodeType;
    const std::optional<AacConfig> config = ReadAacConfig(esds.decoderSpecificInfo);
    if (m_encodeType != kEncodeAAC || !config)
        return;

    m_codecData.assign(esds.decoderSpecificInfo.begin(), esds.decoderSpecificInfo.end());
    if (config->channelConfiguration != 0)
        m_channels = config->channelConfiguration;
    // A rate that does not fit into 16 bits is written as 0, and by QuickTime as 1.
    if (m_sampleRate <= 1)
        m_sampleRate = config->SampleRate();
}

std::optional<uint64_t> CStsdBox::GetPackedSize(uint32_t sampleCount) const
{
    if (m_samplesPerPacket == 0 || m_packetSize == 0)
        return std::nullopt;
    return (uint64_t{sampleCount} + m_samplesPerPacket - 1) / m_samplesPerPacket * m_packetSize;
}

void CStsdBox::GetAVCCInfo(const Box& box)
{
    CByteReader reader(box.behind);
    if (!reader.Skip(kAvcRecordHeadSize) || reader.Remaining() < 2)
        return LogShortRecord("Avcc", box);

    m_codecData.clear();
    const int spsCount = reader.GetUInt8() & kSpsCountMask;
    if (!AppendNalUnits(reader, spsCount, "Avcc"))
        return;
    const int ppsCount = reader.GetUInt8();
    if (!AppendNalUnits(reader, ppsCount, "Avcc"))
        return;
    VX_LOG(kLogTrace, "Avcc Parse Success! SPSNum = %d, PPSNum = %d, CodecLen = %d \n", spsCount, ppsCount,
           static_cast<int>(m_codecData.size()));
}

void CStsdBox::GetHVCCInfo(const Box& box)
{
    CByteReader reader(box.behind);
    uint8_t arrayCount = 0;
    if (!reader.Skip(kHevcRecordHeadSize) || !reader.ReadUInt8(arrayCount))
        return LogShortRecord("Hvcc", box);

    m_codecData.clear();
    for (int i = 0; i < arrayCount; ++i) {
        uint8_t nalUnitType = 0;
        uint16_t unitCount = 0;
        if (!reader.ReadUInt8(nalUnitType) || !reader.ReadBE16(unitCount) || !AppendNalUnits(reader, unitCount, "Hvcc"))
            return;
    }
    VX_LOG(kLogTrace, "Hvcc Parse Success! nalNum = %d, CodecLen = %d \n", arrayCount,
           static_cast<int>(m_codecData.size()));
}

/// False at a unit that does not fit; those before it stay.
bool CStsdBox::AppendNalUnits(CByteReader& reader, int count, const char* recordName)
{
    for (int i = 0; i < count; ++i) {
        uint16_t length = 0;
        const auto unit = reader.ReadBE16(length) ? reader.TakeSpan(length) : std::nullopt;
        if (!unit) {
            VX_LOG(kLogError, "%s Lost Nal Data, nalLength = %d, actualLength = %d \n", recordName, length,
                   static_cast<int>(reader.Remaining()));
            return false;
        }
        m_codecData.insert(m_codecData.end(), kAnnexBStartCode.begin(), kAnnexBStartCode.end());
        m_codecData.insert(m_codecData.end(), unit->begin(), unit->end());
    }
    return true;
}

} // namespace Tovra::Vexil
