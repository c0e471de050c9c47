/*
 * Turns RTP payloads back into an elementary stream and delivers one video frame per marked
 * packet. InputPacket unpacks by codec: H.264 and H.265 units get an Annex B start code in
 * StartNalUnit, while MPEG-2 only loses its RTP payload header. BuildVideoFrame then takes the
 * gathered bytes, lets the parser describe them, and derives time stamp and rate. Each time stamp
 * is measured from the last delivered frame.
 */
#include "StreamAnalzyer/RTP/RTPVideoContainer.h"

#include "AVTool/SampleFormat.h"
#include "ESParse/CodecProbe.h"
#include "ESParse/H264ESParser.h"
#include "ESParse/H265ESParser.h"
#include "Tools/ByteReader.h"

namespace Tovra::Vexil {
namespace {

constexpr uint8_t kFuStartBit = 0x80;

// RFC 6184 5.2. A fragment begins with the FU indicator and the FU header.
constexpr int kH264StapA = 24;
constexpr int kH264FuA = 28;
constexpr size_t kH264HeaderSize = 1;
constexpr size_t kH264FuSize = kH264HeaderSize + 1;
constexpr uint8_t kH264TypeMask = 0x1F;

// RFC 7798 4.4. A fragment begins with the payload header and the FU header.
constexpr int kH265Aggregation = 48;
constexpr int kH265Fragment = 49;
constexpr size_t kH265HeaderSize = 2;
constexpr size_t kH265FuSize = kH265HeaderSize + 1;
constexpr uint8_t kH265TypeMask = 0x7E;

/// The longest step across the wrap of the time stamp that is taken as the step to a neighbouring frame.
constexpr int32_t kMaxWrapTicks = 900000;

} // namespace

bool CRTPVideoContainer::Accepts(int encodeType)
{
    return IsH264(encodeType) || encodeType == kEncodeH265 || encodeType == kEncodeMPEG2;
}

// The parser is declared before m_nEncodeType and so exists when it is asked. Its answer, not the
// argument, chooses how packets are unpacked.
CRTPVideoContainer::CRTPVideoContainer(int encodeType)
    : m_pESParser(CreateESParser(encodeType)), m_nEncodeType(m_pESParser->GetEncodeType())
{}

void CRTPVideoContainer::Clear()
{
    CRTPMediaContainer::Clear();
    m_bHasPicture = false;
}

int CRTPVideoContainer::InputPacket(const RTPPacket& packet, CBlockList& copies, IFrameCallBack& sink)
{
    if (!AcceptPacket(packet))
        return kOk;

    if (m_nEncodeType == kEncodeH264)
        UnpackH264(packet.payload);
    else if (m_nEncodeType == kEncodeH265)
        UnpackH265(packet.payload);
    else
        AppendMpegPayload(packet.payload);

    // Some cameras mark the packets of their parameter sets too; those wait for their picture.
    if (packet.marker && (m_bHasPicture || m_nEncodeType != kEncodeH264))
        BuildVideoFrame(packet, copies, sink);
    // Asked last, so that a failure while appending or building is returned for the packet that
    // met it.
    return TakeResult();
}

void CRTPVideoContainer::UnpackH264(ByteSpan payload)
{
    const int type = H264::NalType(payload[0]);
    if (type == kH264StapA) {
        AppendAggregatedUnits(payload.subspan(kH264HeaderSize));
    } else if (type != kH264FuA) {
        StartNalUnit(payload);
    } else if (payload.size() >= kH264FuSize) {
        const uint8_t fuHeader = payload[kH264HeaderSize];
        // The unit's own header is rebuilt from the upper bits of the indicator and the type in
        // the FU header: 0x7C and 0x85 give 0x60 | 0x05 = 0x65. Only the first fragment writes it;
        // later ones just add their bytes.
        const uint8_t header[] = {static_cast<uint8_t>((payload[0] & ~kH264TypeMask) | (fuHeader & kH264TypeMask))};
        if (fuHeader & kFuStartBit)
            StartNalUnit(header);
        AppendPayload(payload.subspan(kH264FuSize));
    }
}

void CRTPVideoContainer::UnpackH265(ByteSpan payload)
{
    const int type = H265::NalType(payload[0]);
    if (type < kH265Aggregation) {
        StartNalUnit(payload);
    } else if (type == kH265Aggregation && payload.size() > kH265HeaderSize) {
        AppendAggregatedUnits(payload.subspan(kH265HeaderSize));
    } else if (type == kH265Fragment && payload.size() > kH265FuSize) {
        const uint8_t fuHeader = payload[kH265HeaderSize];
        // The type sits one bit higher in the payload header, and the mask removes the shifted
        // start and end bits. With 0x62 and 0x93 the first byte becomes 0x00 | 0x26, which is type
        // 19.
        const uint8_t header[] = {static_cast<uint8_t>((payload[0] & ~kH265TypeMask) | (fuHeader << 1 & kH265TypeMask)),
                                  payload[1]};
        if (fuHeader & kFuStartBit)
            StartNalUnit(header);
        AppendPayload(payload.subspan(kH265FuSize));
    }
}

/// Each unit stands behind its 16-bit size.
void CRTPVideoContainer::AppendAggregatedUnits(ByteSpan units)
{
    CByteReader reader(units);
    // The bytes 00 02 67 42 00 01 68 give the units 67 42 and 68. A size that runs past the end
    // stops the loop, and the units before it stay.
    for (uint16_t size = 0; reader.ReadBE16(size);) {
        const std::optional<ByteSpan> unit = reader.TakeSpan(size);
        if (!unit)
            return;
        if (!unit->empty())
            StartNalUnit(*unit);
    }
}

void CRTPVideoContainer::StartNalUnit(ByteSpan front)
{
    // The unit must not be empty. For H.265 this reading of the byte means nothing, but
    // InputPacket consults the flag for H.264 alone.
    m_bHasPicture |= H264::IsSlice(H264::NalType(front[0]));
    AppendPayload(kAnnexBStartCode);
    AppendPayload(front);
}

void CRTPVideoContainer::BuildVideoFrame(const RTPPacket& packet, CBlockList& copies, IFrameCallBack& sink)
{
    FrameInfo frame{};
    if (!EndFrame() || !TakeFrame(frame, copies))
        return;
    m_bHasPicture = false;

    frame.frametype = kFrameVideo;
    m_pESParser->Parse(frame.Body(), frame);
    frame.framesubtype = m_pESParser->GetFrameType(frame.Body());
    frame.encodetype = m_nEncodeType;
    frame.deinterlace = kDeinterlaceUnknown;
    // Has to precede NoteDelivery, which replaces the delivery that this is measured from.
    frame.timestamp = TimestampOf(packet);
    frame.rate = static_cast<int>(m_rateEstimator.Update(frame));
    // An estimate below 1 is cut to 0 as well, and then the setting or the default stands in.
    if (frame.rate == 0)
        frame.rate = settings.frameRate != 0 ? settings.frameRate : kDefaultFrameRate;

    NoteDelivery(frame, packet);
    sink.OnFrame(frame, nullptr);
}

uint32_t CRTPVideoContainer::TimestampOf(const RTPPacket& packet) const
{
    // The first frame starts the time line at 0. Clear keeps m_lastDelivery, so the line goes on
    // after it.
    if (!m_lastDelivery)
        return 0;
    int64_t ticks = TicksSinceDelivery(packet);
    const bool isNeighbour = m_nFrameCounter - m_lastDelivery->frameCounter <= 2;
    // Gives back the tick that TicksSinceDelivery took off, if at most one frame was dropped in
    // between. From 4294967000 to 3304 the 3599 ticks become 3600, exactly 40 ms; uncorrected they
    // would round down to 39.
    if (packet.timestamp < m_lastDelivery->rtpTimestamp && isNeighbour && ticks <= kMaxWrapTicks)
        ++ticks;
    // The sum is made in 64 bits, since 90 ticks per millisecond overflow 32 bits after about 13
    // hours. Fractions are dropped: 1000 ms and 3003 ticks give 1033.
    return static_cast<uint32_t>((int64_t{m_lastDelivery->timestampMs} * kTicksPerMs + ticks) / kTicksPerMs);
}

} // namespace Tovra::Vexil
