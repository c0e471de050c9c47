#include "StreamAnalzyer/RTP/RTPAudioContainer.h"

#include "AVTool/Adts.h"
#include "AVTool/AudioDuration.h"
#include "AVTool/MpegAudio.h"
#include "Tools/ByteReader.h"

#include <algorithm>
#include <cmath>

namespace Tovra::Vexil {
namespace {

// RFC 3640 3.3.6: the length of the AU headers in bits, then for each access unit 13 bits of size and 3 of index.
constexpr size_t kAuHeaderSize = 2;
constexpr int kAuHeaderBits = 16;
constexpr int kAuIndexBits = 3;

constexpr int kAdtsIndex8000 = 11;

/// More than the longest frame that an MPEG audio header can give: layer II at 160 kbit/s and 8 kHz has 2881 bytes.
constexpr size_t kMaxMpegAudioFrameSize = 4096;

/// Senders stamp by their wall clock, so a step may miss the duration of its frame by this share.
constexpr double kClockTolerance = 0.25;

int SampleRateToAdtsIndex(int sampleRate)
{
    const auto entry = std::ranges::find(kAacSampleRates, sampleRate);
    return entry != kAacSampleRates.end() ? static_cast<int>(entry - kAacSampleRates.begin()) : kAdtsIndex8000;
}

void SwapSampleBytes(std::span<uint8_t> samples)
{
    for (size_t i = 0; i + 1 < samples.size(); i += 2)
        std::swap(samples[i], samples[i + 1]);
}

} // namespace

bool CRTPAudioContainer::Accepts(int encodeType)
{
    return (encodeType >= kEncodePCM8 && encodeType <= kEncodePCM16) || encodeType == kEncodeG711U ||
           (encodeType >= kEncodeG723 && encodeType <= kEncodeMP3) || encodeType == kEncodeKXAVPCM8;
}

int CRTPAudioContainer::InputPacket(const RTPPacket& packet, RTPAudioFormat format, CBlockList& copies,
                                    IFrameCallBack& sink)
{
    if (!AcceptPacket(packet)) {
        m_fragmentedUnit.reset();
        return kOk;
    }

    if (m_nEncodeType == kEncodeAAC)
        UnpackAac(packet, format);
    else if (m_nEncodeType == kEncodeMP2)
        UnpackMpegAudio(packet);
    else
        AppendPayload(packet.payload);

    if (HasGathered())
        BuildAudioFrame(packet, format, copies, sink);
    else if (!m_fragmentedUnit)
        m_bGapSinceDelivery = true;
    return TakeResult();
}

void CRTPAudioContainer::Clear()
{
    CRTPMediaContainer::Clear();
    m_fragmentedUnit.reset();
}

void CRTPAudioContainer::UnpackAac(const RTPPacket& packet, RTPAudioFormat format)
{
    CByteReader reader(packet.payload);
    uint16_t headerBits = 0;
    uint16_t firstHeader = 0;
    if (reader.ReadBE16(headerBits) && headerBits == kAuHeaderBits && reader.ReadBE16(firstHeader)) {
        // RFC 3640 3.2.3: each fragment of an access unit stands behind a single AU header.
        const Fragment fragment{
            .bytes = reader.Rest(), .unitSize = static_cast<size_t>(firstHeader >> kAuIndexBits), .offset = {}};
        if (const std::optional<ByteSpan> accessUnit = GatherUnit(packet, fragment, kMaxAdtsPayload))
            AppendAdtsFrame(*accessUnit, format);
        return;
    }
    DropFragments(packet);

    // A single access unit is the rest of the packet, whatever the layout of its header.
    if (headerBits <= kAuHeaderBits || headerBits % kAuHeaderBits != 0) {
        if (reader.Skip(kAuHeaderSize))
            AppendAdtsFrame(reader.Rest(), format);
        return;
    }

    std::optional<CByteReader> headers = reader.TakeReader(headerBits / 8);
    for (uint16_t header = 0; headers && headers->ReadBE16(header);) {
        const std::optional<ByteSpan> accessUnit = reader.TakeSpan(header >> kAuIndexBits);
        if (!accessUnit)
            return;
        AppendAdtsFrame(*accessUnit, format);
    }
}

/// RFC 2250 3.5: a frame too large for one packet comes in fragments of one time stamp, each behind the offset of its
/// first byte in the frame. A packet that starts at offset 0 may also hold several whole frames, which go on together.
void CRTPAudioContainer::UnpackMpegAudio(const RTPPacket& packet)
{
    CByteReader reader(packet.payload);
    uint16_t mustBeZero = 0;
    uint16_t offset = 0;
    if (!reader.ReadBE16(mustBeZero) || !reader.ReadBE16(offset)) {
        DropFragments(packet);
        return;
    }
    // A frame whose header gives no length (the free format) goes on as the packet has it.
    const std::optional<MpegAudioHeader> header = offset == 0 ? ReadMpegAudioHeader(reader.Rest()) : std::nullopt;
    const size_t frameSize = header && header->hasSyncword ? header->FrameLength() : 0;
    const Fragment fragment{.bytes = reader.Rest(), .unitSize = frameSize, .offset = offset};
    if (const std::optional<ByteSpan> frame = GatherUnit(packet, fragment, kMaxMpegAudioFrameSize))
        AppendPayload(*frame);
}

/// A frame is given once its last byte has come. A fragment that continues no frame, its first having been lost, is
/// dropped.
std::optional<ByteSpan> CRTPAudioContainer::GatherUnit(const RTPPacket& packet, const Fragment& fragment,
                                                       size_t maxUnitSize)
{
    const ByteSpan bytes = fragment.bytes;
    if (m_fragmentedUnit && ContinuesUnit(packet, fragment)) {
        (void)m_unitFragments.TryAppend(bytes);
        ++m_fragmentedUnit->nextSequence;
        if (m_unitFragments.GetLength() != m_fragmentedUnit->size)
            return std::nullopt;
        m_fragmentedUnit.reset();
        return m_unitFragments.Bytes();
    }
    DropFragments(packet);

    // The loss that a gap in the numbers notes is this frame's, which goes with the fragment.
    if (fragment.offset.value_or(0) != 0) {
        ForgetLoss();
        return std::nullopt;
    }
    // A packet at least as long as its frame holds it whole; bytes past the frame stay with it.
    if (bytes.size() >= fragment.unitSize)
        return bytes;
    if (bytes.empty() || fragment.unitSize > maxUnitSize)
        return std::nullopt;
    if (m_unitFragments.Reserve(fragment.unitSize) != kOk) {
        NoteOutOfMemory();
        return std::nullopt;
    }
    (void)m_unitFragments.TryAppend(bytes);
    m_fragmentedUnit = FragmentedUnit{packet.timestamp, static_cast<uint16_t>(packet.sequence + 1), fragment.unitSize};
    return std::nullopt;
}

/// A lost fragment shows as a gap in the numbers, a new time stamp, size or offset, or more bytes than the frame has
/// left.
bool CRTPAudioContainer::ContinuesUnit(const RTPPacket& packet, const Fragment& fragment) const
{
    const size_t gathered = m_unitFragments.GetLength();
    const bool fits = fragment.offset ? *fragment.offset == gathered : fragment.unitSize == m_fragmentedUnit->size;
    return packet.sequence == m_fragmentedUnit->nextSequence && packet.timestamp == m_fragmentedUnit->timestamp &&
           fits && fragment.bytes.size() <= m_fragmentedUnit->size - gathered;
}

/// The loss that a gap in the numbers notes belongs to the packet after the gap; any other loss was the unit's own.
void CRTPAudioContainer::DropFragments(const RTPPacket& packet)
{
    if (!m_fragmentedUnit)
        return;
    if (packet.sequence == m_fragmentedUnit->nextSequence)
        ForgetLoss();
    m_fragmentedUnit.reset();
    m_bGapSinceDelivery = true;
}

void CRTPAudioContainer::AppendAdtsFrame(ByteSpan accessUnit, RTPAudioFormat format)
{
    const AacConfig config{.samplingIndex = SampleRateToAdtsIndex(format.sampleRate),
                           .channelConfiguration = format.channels};
    const std::optional<AdtsHeaderBytes> header = BuildAdtsHeader(config, accessUnit.size());
    if (!header || accessUnit.empty())
        return;
    AppendPayload(*header);
    AppendPayload(accessUnit);
}

void CRTPAudioContainer::BuildAudioFrame(const RTPPacket& packet, RTPAudioFormat format, CBlockList& copies,
                                         IFrameCallBack& sink)
{
    if (!EndFrame())
        return;
    if (m_nEncodeType == kEncodePCM16) {
        // The other half of the last sample comes with the next packet.
        if (m_frameBuffer.GetLength() % 2 != 0)
            return;
        SwapSampleBytes(m_frameBuffer.WritableBytes());
    }

    FrameInfo frame{};
    if (!TakeFrame(frame, copies))
        return;
    frame.frametype = kFrameAudio;
    frame.encodetype = m_nEncodeType;
    frame.matotalchannels = static_cast<uint8_t>(settings.channelCount);
    frame.samplespersec = format.sampleRate;
    frame.channels = format.channels;
    frame.timestamp = NextTimestamp(packet, format.sampleRate);

    // Some codecs do not tell the duration of a frame; the last one that was told stands.
    if (const double duration = GetPlayingTimeMs(frame); duration > 0)
        m_lastDurationMs = duration;
    NoteDelivery(frame, packet);
    sink.OnFrame(frame, nullptr);
}

/// The RTP clock should run at the sample rate, but MPEG audio and some cameras use the video clock. That shows when
/// two frames follow each other without a gap: the step between them is the playing time of the first.
uint32_t CRTPAudioContainer::NextTimestamp(const RTPPacket& packet, int sampleRate)
{
    if (!m_lastDelivery || sampleRate <= 0)
        return 0;

    const int64_t ticks = TicksSinceDelivery(packet);
    const int64_t sampleClockMs = ticks * kMsPerSecond / sampleRate;
    const int64_t videoClockMs = ticks / kTicksPerMs;
    const bool tooLong = static_cast<double>(std::abs(sampleClockMs)) > m_lastDurationMs;
    const double videoClockError = std::abs(static_cast<double>(ticks) / kTicksPerMs - m_lastDurationMs);
    if (tooLong && !m_bGapSinceDelivery && videoClockError < m_lastDurationMs * kClockTolerance)
        m_b90kHzClock = true;
    return static_cast<uint32_t>(m_lastDelivery->timestampMs +
                                 (tooLong && m_b90kHzClock ? videoClockMs : sampleClockMs));
}

} // namespace Tovra::Vexil
