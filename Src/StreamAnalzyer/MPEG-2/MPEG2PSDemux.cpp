#include "StreamAnalzyer/MPEG-2/MPEG2PSDemux.h"

#include "ESParse/CodecProbe.h"
#include "ESParse/StartCode.h"
#include "StreamAnalzyer/MPEG-2/PESParser.h"

#include <algorithm>
#include <utility>

namespace Tovra::Vexil {
namespace {

constexpr size_t kMaxInputSize = 10 * 1024 * 1024;
constexpr size_t kMaxMapSize = kPESPrefixSize + 1024;
constexpr int kMaxFrameInterval = 16 * kPTSTicksPerSecond;
constexpr int32_t kUnnumbered = -1;

bool StartsWithCode(ByteSpan bytes)
{
    return LoadBE24(bytes.data()) == 1;
}

/// Empty until the unit is there in full.
ByteSpan WholeUnit(ByteSpan bytes)
{
    const bool isPack = LoadBE32(bytes.data()) == kPackStartCode;
    if (bytes.size() < (isPack ? kPackHeaderSize : kPESPrefixSize))
        return {};
    const size_t length = isPack ? PackHeaderLength(bytes) : DeclaredPESLength(bytes.first<kPESPrefixSize>());
    return length <= bytes.size() ? bytes.first(length) : ByteSpan();
}

/// From the next pack header on, or else from the bytes that may begin one.
ByteSpan Resync(ByteSpan bytes)
{
    const size_t pos = FindPackStart(bytes);
    return pos < bytes.size() ? bytes.subspan(pos) : bytes.last(std::min(bytes.size(), kStartCodeSize));
}

bool IsMediaPacket(uint32_t code)
{
    return code == kFirstVideoCode || code == kFirstAudioCode || code == kPrivateStream1Code ||
           code == kPrivateStream2Code;
}

} // namespace

int CMPEG2PSDemux::InputData(Mode mode, ByteSpan bytes)
{
    if (m_input.GetLength() + bytes.size() > kMaxInputSize)
        return kErrBufferOverflow;
    if (bytes.empty())
        return kErrBadParameter;
    m_mode = mode;

    if (mode == Mode::Stream) {
        if (const int result = m_input.Append(bytes); result != kOk)
            return result;
        m_input.DropFront(Process(m_input.Bytes()));
    } else {
        m_input.Reset();
        const ByteSpan cut = bytes.subspan(Process(bytes));
        m_bBroken |= cut.size() >= kPESCodeSize && IsMediaPacket(LoadBE32(cut.data()));
        EmitFrame(m_info);
    }
    return m_deferredError.Take();
}

int CMPEG2PSDemux::ExtractPayload(ByteSpan bytes, CByteBuffer& payload)
{
    // In frame mode nothing is emitted before the end of the call.
    struct : ISink {
        void OnDemuxFrame(FrameInfo&, CByteBuffer&) override {}
    } nobody;
    CMPEG2PSDemux demux(nobody);
    demux.m_bMapSeen = true;
    demux.Process(bytes);
    payload.Swap(demux.m_frameBuffer);
    return demux.m_deferredError.Take();
}

/// Gives the number of bytes that are finished.
size_t CMPEG2PSDemux::Process(ByteSpan bytes)
{
    ByteSpan rest = bytes;
    while (rest.size() >= kPESCodeSize) {
        if (!StartsWithCode(rest)) {
            rest = Resync(rest.subspan(1));
            continue;
        }
        const ByteSpan unit = WholeUnit(rest);
        if (unit.empty())
            break;
        if (ParseUnit(unit)) {
            rest = rest.subspan(unit.size());
        } else {
            ResetFrame();
            rest = Resync(rest.subspan(1));
        }
    }
    return bytes.size() - rest.size();
}

bool CMPEG2PSDemux::ParseUnit(ByteSpan unit)
{
    const uint32_t code = LoadBE32(unit.data());
    if (code == kPackStartCode)
        return ParsePackHeader(unit);
    if (code == kStreamMapCode)
        return ParsePSM(unit);
    return !m_bMapSeen || !IsMediaPacket(code) || ParsePES(unit);
}

bool CMPEG2PSDemux::ParsePackHeader(ByteSpan header)
{
    constexpr int kMpeg2Mark = 1;
    // Six stuffing bytes, of which the last four number the frame.
    constexpr size_t kNumberedSize = 20;
    if (header[kPESCodeSize] >> 6 != kMpeg2Mark)
        return false;
    if (header.size() == kNumberedSize)
        m_info.packSequence = LoadBE32(header.last<sizeof(uint32_t)>().data());
    m_info.type = PacketType::PFrame;
    return true;
}

bool CMPEG2PSDemux::ParsePSM(ByteSpan map)
{
    CByteReader reader(map);
    uint16_t infoLength = 0;
    if (map.size() > kMaxMapSize || !reader.Skip(kMapInfoLengthPos) || !reader.ReadBE16(infoLength))
        return false;
    const auto programInfo = reader.TakeReader(infoLength);
    uint16_t entriesLength = 0;
    if (!programInfo || !ParseHikDescriptors(*programInfo) || !reader.ReadBE16(entriesLength) ||
        entriesLength > reader.Remaining())
        return false;

    while (reader.Remaining() > kMapCrcSize) {
        const MapEntry entry = *ReadMapEntry(reader);
        const StreamCodec codec = FindStreamCodec(entry.stream_type, kDialectHikFrames);
        if (codec.frameType == kFrameVideo)
            m_info.videoEncodeType = codec.encodeType;
        else if (codec.frameType == kFrameAudio)
            m_info.audioEncodeType = codec.encodeType;
        if (!entry.descriptors || !ParseHikDescriptors(CByteReader(*entry.descriptors)))
            return false;
    }
    m_bMapSeen = true;
    m_info.type = PacketType::KeyFrame;
    return true;
}

bool CMPEG2PSDemux::ParseHikDescriptors(CByteReader descriptors)
{
    while (descriptors.Remaining() >= kDescriptorHeadSize) {
        const auto bytes = descriptors.TakeSpan(kDescriptorHeadSize + descriptors.Rest()[1]);
        if (!bytes)
            return false;
        const uint8_t tag = bytes->front();
        if (tag == kHikStreamTag)
            m_info.date = ReadHikStreamDate(*bytes).value_or(m_info.date);
        else if (tag == kHikVideoTag)
            m_info.video = ReadHikVideoDescriptor(*bytes).value_or(m_info.video);
        else if (tag == kHikAudioTag)
            m_info.audio = ReadHikAudioDescriptor(*bytes).value_or(m_info.audio);
    }
    return descriptors.Remaining() == 0;
}

bool CMPEG2PSDemux::ParsePES(ByteSpan pes)
{
    constexpr uint8_t kMpeg2Mark = 0x80;
    if (pes.size() < kPESFixedHeaderSize || (pes[kPESFlagsPos] & kMpeg2Mark) == 0)
        return false;
    const size_t headerLength = PESHeaderLength(pes.first<kPESFixedHeaderSize>());
    if (headerLength > pes.size())
        return false;

    const uint32_t code = LoadBE32(pes.data());
    if (code == kFirstAudioCode)
        m_info.type = PacketType::Audio;
    else if (code == kFirstVideoCode && (pes[kPESFlagsPos] & kPESPriorityBit) == 0)
        m_info.type = PacketType::BFrame;
    else if (code != kFirstVideoCode && m_mode == Mode::Stream)
        m_info.type = PacketType::Private;
    // Time is counted at 45 kHz.
    if (uint64_t pts = 0; CPESParser::GetPTS(pes, pts))
        m_info.pts = pts & ~uint64_t{1};

    // The last byte of the header is taken for the flags, whatever it is.
    const uint8_t flags = pes[headerLength - 1];
    if ((flags & PESPayloadInfo::kContinuesFrame) == 0) {
        const auto held = std::exchange(m_pending, std::nullopt);
        if (held && (held->type != m_info.type || held->pts != m_info.pts))
            EmitFrame(*held);
    }
    AppendFrameData(pes.subspan(headerLength));
    if ((flags & PESPayloadInfo::kMoreFollows) == 0)
        EndPackets();
    return true;
}

void CMPEG2PSDemux::AppendFrameData(ByteSpan payload)
{
    if (m_frameBuffer.GetLength() + payload.size() > kMaxFrameSize) {
        m_bBroken = true;
    } else if (const int result = m_frameBuffer.Append(payload); result != kOk) {
        m_bBroken = true;
        m_deferredError.Note(result);
    }
}

/// The last packet of a frame, or of one of its slices, has been read.
void CMPEG2PSDemux::EndPackets()
{
    if (m_info.type == PacketType::PFrame)
        m_info.date = AddMilliseconds(m_info.date, m_steps.StepTo(m_info.pts));
    else if (m_info.type == PacketType::KeyFrame)
        m_steps.SetBase(m_info.pts);

    if (m_mode == Mode::Frame)
        return;
    const bool isVideo = m_info.type != PacketType::Audio && m_info.type != PacketType::Private;
    if (isVideo && (m_info.videoEncodeType == kEncodeH264 || m_info.videoEncodeType == kEncodeH265))
        m_pending = m_info;
    else
        EmitFrame(m_info);
}

void CMPEG2PSDemux::ResetFrame()
{
    m_frameBuffer.Reset();
    m_bBroken = false;
    m_pending.reset();
}

void CMPEG2PSDemux::EmitFrame(const PSPacketInfo& info)
{
    FrameInfo frame{};
    frame.streamtype = kStreamHikPS;
    frame.frameseq = kUnnumbered;
    frame.timestamp = static_cast<uint32_t>(info.pts / kPTSTicksPerMs);
    frame.markflag = m_bBroken;
    frame.groupmark = static_cast<uint8_t>(info.video.bFrameCount);
    frame.SetDate(info.date);
    info.video.DescribePicture(frame);

    bool wanted = !m_frameBuffer.IsEmpty();
    if (info.type == PacketType::Audio)
        DescribeAudio(info, frame);
    else if (info.type == PacketType::Private)
        frame.frametype = kFrameData;
    else if (wanted)
        wanted = DescribeVideo(info, frame);
    if (wanted) {
        frame.rate = FindRate(info);
        m_owner.OnDemuxFrame(frame, m_frameBuffer);
    }
    ResetFrame();
}

/// False for a B frame that has no P frame to refer to.
bool CMPEG2PSDemux::DescribeVideo(const PSPacketInfo& info, FrameInfo& frame)
{
    uint32_t sequence = info.packSequence;
    if (info.type == PacketType::BFrame) {
        if (m_nReferenceDistance == 0)
            return false;
        frame.framesubtype = kSubtypeB;
        sequence += static_cast<uint32_t>(m_nReferenceDistance);
        m_nReferenceDistance = m_nReferenceDistance < info.video.bFrameCount ? m_nReferenceDistance + 1 : 0;
    } else {
        frame.framesubtype = info.type == PacketType::KeyFrame ? kSubtypeI : kSubtypeP;
        m_nReferenceDistance = info.type == PacketType::PFrame && info.video.bFrameCount != 0 ? 1 : 0;
    }
    frame.frametype = kFrameVideo;
    frame.frameseq = static_cast<int32_t>(sequence);
    frame.encodetype = m_nLastVideoEncodeType = info.videoEncodeType;
    if (frame.encodetype == kEncodeH264)
        frame.deinterlace = kDeinterlaceUnknown;
    return true;
}

void CMPEG2PSDemux::DescribeAudio(const PSPacketInfo& info, FrameInfo& frame) const
{
    const HikAudioDescriptor& audio = info.audio;
    frame.frametype = kFrameAudio;
    frame.encodetype = info.audioEncodeType;
    frame.bitspersec = audio.bitRate;
    if (m_media) {
        frame.samplespersec = m_media->sampleRate;
        frame.bitspersample = m_media->bitsPerSample;
        frame.channels = m_media->channels;
    } else {
        frame.samplespersec = audio.sampleRate;
        frame.bitspersample = audio.sampleRate != 0 ? audio.bitRate / audio.sampleRate : 0;
        frame.channels = 1;
    }
}

/// From the descriptor, or failing that from the headers of H.264.
int CMPEG2PSDemux::FindRate(const PSPacketInfo& info)
{
    if (info.video.frameInterval != 0 && info.video.frameInterval <= kMaxFrameInterval)
        return info.video.Rate();

    const ByteSpan bytes = m_frameBuffer.Bytes();
    if (!m_pESParser && (m_nLastVideoEncodeType == kEncodeH264 ||
                         (m_nLastVideoEncodeType == kEncodeUnknown && ProbeVideoCodec(bytes) == ProbedCodec::H264)))
        m_pESParser = CreateESParser(kEncodeH264);
    FrameInfo parsed{};
    if (m_pESParser)
        m_pESParser->Parse(bytes, parsed);
    return parsed.rate;
}

} // namespace Tovra::Vexil
