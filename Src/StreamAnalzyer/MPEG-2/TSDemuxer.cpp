/*
 * Reads the PAT and PMT and keeps one CTsChnStream for each elementary stream they announce. The
 * PAT ties PMT PIDs to program numbers, and a PMT then creates or updates the channels of its
 * program. The channels deliver to this class, which adds the program and stream counts in OnFrame
 * and passes the frame on to m_sink. A section is read from a single packet, and a PID known as a
 * table gets no entry in m_channelOfPid.
 */
#include "StreamAnalzyer/MPEG-2/TSDemuxer.h"

#include "Tools/ByteReader.h"
#include "Tools/Log.h"

namespace Tovra::Vexil {
namespace {

// ISO/IEC 13818-1 2.4.4.3 and 2.4.4.8.
constexpr size_t kSectionLengthPos = 1;
// The section length counts the bytes from here on, CRC included.
constexpr size_t kSectionLengthEnd = 3;
constexpr size_t kCrcSize = 4;

constexpr size_t kPatHeadSize = 8;
constexpr size_t kPatEntrySize = 4;
constexpr size_t kPatEntryPidPos = 2;

constexpr uint8_t kPmtTableId = 2;
constexpr size_t kProgramInfoLengthPos = 10;
constexpr size_t kPmtHeadSize = 12;
constexpr size_t kPmtEntrySize = 5;
constexpr size_t kPmtEntryPidPos = 1;
constexpr size_t kEsInfoLengthPos = 3;

/// The tag and length of the private descriptor in which recorders put their clock.
constexpr uint16_t kTimeDescriptorHead = 0xFF06;
constexpr size_t kTimeDescriptorSize = 8;
constexpr int kFirstYear = 2000;

struct StreamTypeRow {
    uint8_t streamType;
    TSStreamKind kind;
};

// Table 2-34, and from 0x90 on the audio types of GB/T 28181.
constexpr StreamTypeRow kStreamTypes[] = {
    {0x02, {kFrameVideo, kEncodeMPEG2}}, {0x03, {kFrameAudio, kEncodeMP2}},      {0x04, {kFrameAudio, kEncodeMP2}},
    {0x0F, {kFrameAudio, kEncodeAAC}},   {0x10, {kFrameVideo, kEncodeMPEG4}},    {0x1B, {kFrameVideo, kEncodeH264}},
    {0x20, {kFrameVideo, kEncodeH264}},  {0x21, {kFrameVideo, kEncodeJPEG2000}}, {0x24, {kFrameVideo, kEncodeH265}},
    {0x90, {kFrameAudio, kEncodeG711A}}, {0x91, {kFrameAudio, kEncodeG711U}},    {0x92, {kFrameAudio, kEncodeG722}},
};
constexpr uint8_t kFirstPrivateType = 0x80;
constexpr uint8_t kLastPrivateType = 0xFE;

/// An unknown private type is taken for audio.
std::optional<TSStreamKind> GetEncodeType(uint8_t streamType)
{
    // The table is searched first, so 0x90 is G.711 A-law, while 0x81, which has no row, falls
    // through to the private range and 0x05 is refused.
    const auto* row = std::ranges::find(kStreamTypes, streamType, &StreamTypeRow::streamType);
    if (row != std::end(kStreamTypes))
        return row->kind;
    VX_LOG(kLogError, "Ts StreamType %d is invailed\n", streamType);
    if (streamType >= kFirstPrivateType && streamType <= kLastPrivateType)
        return TSStreamKind{kFrameAudio, kEncodeUnknown};
    return std::nullopt;
}

/// The 12-bit length fields of the tables.
size_t LoadLength(const uint8_t* bytes)
{
    // The upper four bits are flags and reserved bits: B0 17 gives 0x017, or 23.
    return LoadBE16(bytes) & 0x0FFF;
}

/// A reader that ends at the section's CRC, or with the packet.
CByteReader ReadUpToCrc(ByteSpan section)
{
    // A PAT with one entry has length 13: 3 + 13 - 4 leaves 12 bytes, the head of 8 and the entry
    // of 4. The max keeps a length of 0 from wrapping below zero, and the min keeps a false length
    // inside the packet.
    const size_t size = kSectionLengthEnd + LoadLength(&section[kSectionLengthPos]);
    return CByteReader(section.first(std::min(std::max(size, kCrcSize) - kCrcSize, section.size())));
}

std::optional<TimeInfo> ParseTimeDescriptor(ByteSpan bytes)
{
    if (bytes.size() < kTimeDescriptorSize || LoadBE16(bytes.data()) != kTimeDescriptorHead)
        return std::nullopt;
    const ByteSpan fields = bytes.subspan(sizeof kTimeDescriptorHead);
    // The year is one byte counted from 2000, so 24 means 2024.
    return TimeInfo{kFirstYear + fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], 0};
}

} // namespace

void CTSDemuxer::ReadTable(TSPacket packet, const TSFilePos* filePos)
{
    const uint16_t pid = packet.Pid();
    if (!IsTablePid(pid))
        return;
    if (filePos)
        m_sink.OnTablePacket(packet, *filePos);
    if (pid == kPatPid)
        ParsePAT(packet.GetSection());
    else
        ParsePMT(packet.GetSection(), m_mapPmtPid[pid]);
}

void CTSDemuxer::FlushChannels()
{
    // Frames flushed here carry the last time that a PMT descriptor gave.
    for (auto& [pid, channel] : m_mapStream)
        channel.FlushFrame(m_descTime);
}

void CTSDemuxer::ClearChannels()
{
    for (auto& [pid, channel] : m_mapStream)
        channel.Clear();
}

void CTSDemuxer::ParsePAT(ByteSpan section)
{
    // The size test must come first, as the length is read from a fixed place in the head.
    if (section.size() < kPatHeadSize || LoadLength(&section[kSectionLengthPos]) > kTSPacketSize)
        return;
    CByteReader reader = ReadUpToCrc(section);
    if (!reader.Skip(kPatHeadSize))
        return;
    while (const uint8_t* entry = reader.Take(kPatEntrySize)) {
        const uint16_t pid = LoadPid(entry + kPatEntryPidPos);
        m_mapPmtPid[pid] = LoadBE16(entry);
        m_pmtPids.set(pid);
        // A table PID must not lead to a channel; AddStream keeps the same rule from its side.
        m_channelOfPid[pid] = nullptr;
    }
}

void CTSDemuxer::ParsePMT(ByteSpan section, uint16_t programNumber)
{
    if (section.size() < kPmtHeadSize || section[0] != kPmtTableId)
        return;
    // The clock is looked for only as the first descriptor behind the head; without it the earlier
    // time stays.
    m_descTime = ParseTimeDescriptor(section.subspan(kPmtHeadSize)).value_or(m_descTime);

    // Counting starts afresh with each PMT, or a repeated one would double the totals.
    programeInfo& program = m_mapProgram[programNumber] = {};
    CByteReader reader = ReadUpToCrc(section);
    if (!reader.Skip(kPmtHeadSize + LoadLength(&section[kProgramInfoLengthPos])))
        return;
    while (const uint8_t* entry = reader.Take(kPmtEntrySize)) {
        if (const std::optional<TSStreamKind> kind = GetEncodeType(entry[0])) {
            // The old count becomes the stream's index and the final count the total: one video
            // and two audio streams get 0, then 0 and 1, and leave totals of 1 and 2.
            int& count = kind->frameType == kFrameVideo ? program.nVideoCount : program.nAudioCount;
            AddStream(programNumber, LoadPid(entry + kPmtEntryPidPos), *kind, count++);
        }
        // Descriptors are skipped for refused types too, since the next entry stands behind them.
        // Streams added before a cut-off entry remain.
        if (!reader.Skip(LoadLength(entry + kEsInfoLengthPos)))
            return;
    }
}

void CTSDemuxer::AddStream(uint16_t programNumber, uint16_t pid, TSStreamKind kind, int channelIndex)
{
    ITSFrameSink& self = *this;
    // Builds a channel only for a new PID; a repeated PMT finds the existing one, with its frame
    // in progress.
    const auto [channel, isNew] = m_mapStream.try_emplace(pid, programNumber, pid, channelIndex, kind, self);
    if (isNew) {
        if (!IsTablePid(pid))
            m_channelOfPid[pid] = &channel->second;
        VX_LOG(kLogTrace, "New CTsChnStream, Program %d, PID %d, Stream %d, FrameType %d\n", programNumber, pid,
               channelIndex, kind.frameType);
    } else {
        channel->second.Update(kind);
    }
}

void CTSDemuxer::OnFrame(FrameInfo& frame, CTsChnStream& channel)
{
    const bool isVideo = frame.frametype == kFrameVideo;
    // The plus makes a copy, so the lookup binds no reference to the field itself.
    const programeInfo& program = m_mapProgram[+frame.programnumber];
    frame.programcount = static_cast<uint16_t>(m_mapPmtPid.size());
    frame.matotalchannels = static_cast<uint8_t>(isVideo ? program.nVideoCount : program.nAudioCount);
    m_sink.OnFrame(frame, channel);
}

} // namespace Tovra::Vexil
