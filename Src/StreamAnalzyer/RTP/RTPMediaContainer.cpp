/*
 * Reads the RTP header of a packet and gathers payloads into one frame buffer. The video container
 * accepts a packet, appends what it unpacked and, at the marker, calls EndFrame, TakeFrame and
 * NoteDelivery in that order. Loss and overflow are only noted while a frame is gathered; EndFrame
 * turns them into a dropped frame. A memory failure waits in m_deferredError until TakeResult.
 */
#include "StreamAnalzyer/RTP/RTPMediaContainer.h"

#include "Tools/ByteReader.h"

#include <utility>

namespace Tovra::Vexil {
namespace {

constexpr size_t kFixedHeaderSize = 12;
constexpr int kRtpVersion = 2;
constexpr size_t kWordSize = 4;

// The first byte.
constexpr uint8_t kPaddingBit = 0x20;
constexpr uint8_t kExtensionBit = 0x10;
constexpr uint8_t kCsrcCountMask = 0x0F;

// The second byte.
constexpr uint8_t kMarkerBit = 0x80;
constexpr uint8_t kPayloadTypeMask = 0x7F;

ByteSpan LocatePayload(ByteSpan packet)
{
    const uint8_t flags = packet[0];
    CByteReader reader(packet);
    // The caller has checked that a fixed header is there, so packet[0] exists. A CSRC count of 2
    // skips 12 + 4 * 2 = 20 bytes.
    if (!reader.Skip(kFixedHeaderSize + kWordSize * (flags & kCsrcCountMask)))
        return {};
    if (flags & kExtensionBit) {
        uint16_t profile = 0;
        uint16_t words = 0;
        if (!reader.ReadBE16(profile) || !reader.ReadBE16(words) || !reader.Skip(kWordSize * words))
            return {};
    }
    // The last byte counts the padding, itself included. A count that reaches or exceeds what
    // remains gives an empty payload; without the comparison the subtraction would wrap.
    const size_t padding = flags & kPaddingBit ? packet.back() : 0;
    return padding < reader.Remaining() ? reader.Rest().first(reader.Remaining() - padding) : ByteSpan();
}

} // namespace

std::optional<RTPPacket> ParseRtpHeader(ByteSpan bytes)
{
    if (bytes.size() < kFixedHeaderSize || bytes[0] >> 6 != kRtpVersion)
        return std::nullopt;
    return RTPPacket{.payloadType = bytes[1] & kPayloadTypeMask,
                     .marker = (bytes[1] & kMarkerBit) != 0,
                     .sequence = LoadBE16(&bytes[2]),
                     .timestamp = LoadBE32(&bytes[4]),
                     .payload = LocatePayload(bytes)};
}

void CRTPMediaContainer::Clear()
{
    ReleaseBuffer();
    m_nLastSequence = 0;
    m_bLoss = false;
    m_bGapSinceDelivery = true;
}

void CRTPMediaContainer::ReleaseBuffer()
{
    m_frameBuffer.Reset();
    m_bOverflow = false;
}

bool CRTPMediaContainer::AcceptPacket(const RTPPacket& packet)
{
    if (packet.payload.empty()) {
        // The sequence number is not stored on this path, so the next packet counts as a gap.
        ReleaseBuffer();
        return false;
    }
    // The cast keeps the step in 16 bits, so 65535 to 0 is a step of 1. A repeated or late packet
    // counts as a gap too.
    if (static_cast<uint16_t>(packet.sequence - m_nLastSequence) != 1) {
        m_bGapSinceDelivery = true;
        // Number 0 also stands for "no packet yet".
        m_bLoss |= settings.discard && m_nLastSequence != 0;
    }
    m_nLastSequence = packet.sequence;
    return true;
}

void CRTPMediaContainer::AppendPayload(ByteSpan bytes)
{
    if (m_bOverflow)
        return;
    if (m_frameBuffer.GetLength() + bytes.size() > kMaxFrameSize) {
        VX_LOG_ENDLESS_FRAME();
        m_bOverflow = true;
    } else if (m_frameBuffer.Append(bytes) != kOk) {
        m_deferredError.Note(kErrOutOfMemory);
        m_bOverflow = true;
    }
}

void CRTPMediaContainer::AppendMpegPayload(ByteSpan payload)
{
    if (payload.size() > kMpegHeaderSize)
        AppendPayload(payload.subspan(kMpegHeaderSize));
}

bool CRTPMediaContainer::EndFrame()
{
    // Counted before the checks, so a dropped frame leaves a hole in frameseq.
    ++m_nFrameCounter;
    // Taking the loss also clears it, so that one gap does not cost the next frame as well.
    const bool lost = settings.discard && std::exchange(m_bLoss, false);
    if (!lost && !m_bOverflow)
        return true;
    ReleaseBuffer();
    return false;
}

bool CRTPMediaContainer::TakeFrame(FrameInfo& frame, CBlockList& copies)
{
    const size_t length = m_frameBuffer.GetLength();
    const uint8_t* bytes = copies.Adopt(m_frameBuffer);
    if (!bytes && length != 0) {
        m_deferredError.Note(kErrOutOfMemory);
        return false;
    }
    frame.SetBody({bytes, length});
    frame.SetData(frame.Body());
    frame.streamtype = kStreamRTP;
    frame.macurchannel = static_cast<uint8_t>(settings.channelId);
    frame.frameseq = static_cast<int32_t>(m_nFrameCounter);
    return true;
}

void CRTPMediaContainer::NoteDelivery(const FrameInfo& frame, const RTPPacket& packet)
{
    m_lastDelivery = {m_nFrameCounter, packet.timestamp, frame.timestamp};
    m_bGapSinceDelivery = false;
}

int32_t CRTPMediaContainer::TicksSinceDelivery(const RTPPacket& packet) const
{
    const uint32_t last = m_lastDelivery->rtpTimestamp;
    // Needs an earlier delivery. From 4294967000 to 200 the unsigned difference is 496, which
    // gives 495; from 9000 back to 6000 it gives -3001.
    return static_cast<int32_t>(packet.timestamp - last - (packet.timestamp < last ? 1 : 0));
}

} // namespace Tovra::Vexil
