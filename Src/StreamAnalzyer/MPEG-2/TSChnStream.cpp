/*
 * Gathers the payload bytes of one PID until a frame is whole, then fills in its record and hands
 * it to the sink. A packet that begins a PES packet first goes through StartUnit and StartPes,
 * which may close the frame in progress; only then are its own bytes appended. Audio closes at
 * each such start, while video goes through BuildVideoFrame, which may hold headers or a lone
 * field back. Records point into m_frameBuffer, so the buffer is reset only after delivery.
 */
#include "StreamAnalzyer/MPEG-2/TSChnStream.h"

#include "AVTool/Adts.h"
#include "AVTool/AudioFrame.h"
#include "ESParse/CodecProbe.h"
#include "Pipeline/FrameLoss.h"
#include "StreamAnalzyer/MPEG-2/Pictures.h"
#include "Tools/Log.h"

#include <utility>

namespace Tovra::Vexil {
namespace {

// A PMT says nothing of the sample format; only ADTS and MPEG audio headers state it.
constexpr int kDefaultBitsPerSample = 16;
constexpr int kDefaultBitsPerSecond = 16000;
constexpr int kLastAdtsIndex = 11;

} // namespace

CTsChnStream::CTsChnStream(uint16_t programNumber, uint16_t pid, int channelIndex, TSStreamKind kind,
                           ITSFrameSink& sink)
    : m_sink(sink), m_nProgramNumber(programNumber), m_nPid(pid), m_nChannelIndex(channelIndex)
{
    SetType(kind);
}

void CTsChnStream::SetType(TSStreamKind kind)
{
    // Null for audio. BuildVideoFrame uses the parser unchecked, so each codec that
    // BeginsTSPicture can answer yes for needs one here.
    m_pESParser = kind.frameType == kFrameVideo ? CreateESParser(kind.encodeType) : nullptr;
    m_kind = kind;
}

void CTsChnStream::Update(TSStreamKind kind)
{
    // PMTs are repeated all the time; an unchanged kind must not disturb the frame in progress.
    if (kind == m_kind)
        return;
    if (kind.frameType != m_kind.frameType) {
        VX_LOG(kLogWarning, "Video FrameType %d changed to %d\n", m_kind.frameType, kind.frameType);
        Clear();
    } else if (kind.frameType == kFrameVideo) {
        VX_LOG(kLogWarning, "Video EncodeType %d changed to %d\n", m_kind.encodeType, kind.encodeType);
        Clear();
    }
    SetType(kind);
}

int CTsChnStream::InputAnyPacket(TSPacket packet, const TSFilePos* filePos, const TimeInfo& date)
{
    // This comes before the append because it may deliver and empty the buffer; the packet then
    // opens the new frame, in buffer and log alike.
    const ByteSpan bytes = packet.StartsUnit() ? StartUnit(packet, date) : packet.GetPayload();
    if (!m_bStarted)
        return kOk;

    if (IsFull()) {
        VX_LOG_ENDLESS_FRAME();
        Clear();
        return kOk;
    }
    // If either store fails, both are dropped, so the log keeps matching the buffer.
    if (m_frameBuffer.Append(bytes) != kOk || (filePos && m_packetLog.Add(packet, *filePos) != kOk)) {
        Clear();
        return kErrOutOfMemory;
    }
    return kOk;
}

ByteSpan CTsChnStream::StartUnit(TSPacket packet, const TimeInfo& date)
{
    // An absent pesPts means that the bytes just continue the frame; a value of 0 still starts a
    // PES packet, only without a time stamp.
    const TSElementaryData data = packet.GetElementaryData();
    if (data.pesPts)
        StartPes(data.bytes, *data.pesPts, date);
    return data.bytes;
}

void CTsChnStream::StartPes(ByteSpan front, uint32_t pts, const TimeInfo& date)
{
    m_bStarted = true;
    if (m_kind.frameType == kFrameAudio)
        FlushFrame(date);
    else if (BeginsTSPicture(m_kind.encodeType, front))
        BuildVideoFrame(date, front);
    else
        return;
    // A second field often comes without a time stamp.
    if (pts != 0 || m_frameBuffer.IsEmpty())
        m_nFramePts = pts;
}

void CTsChnStream::FlushFrame(const TimeInfo& date)
{
    if (!m_frameBuffer.IsEmpty()) {
        if (m_kind.frameType == kFrameAudio)
            DeliverAudio(BeginRecord(date));
        else
            DeliverVideo(DescribeVideo(date));
    }
    ResetFrame();
}

void CTsChnStream::Clear()
{
    ResetFrame();
    m_bStarted = false;
}

void CTsChnStream::ResetFrame()
{
    // m_nExamined is an offset into the buffer, so it has to return to 0 together with it.
    m_frameBuffer.Reset();
    m_packetLog.Clear();
    m_nExamined = 0;
    m_bFieldWaits = false;
}

FrameInfo CTsChnStream::BeginRecord(const TimeInfo& date) const
{
    FrameInfo frame{};
    frame.frametype = m_kind.frameType;
    frame.streamtype = kStreamTS;
    frame.SetBody(m_frameBuffer.Bytes());
    frame.SetData(m_frameBuffer.Bytes());
    frame.SetDate(date);
    frame.timestamp = m_nFramePts / kPTSTicksPerMs;
    frame.programnumber = m_nProgramNumber;
    return frame;
}

void CTsChnStream::DeliverAudio(FrameInfo frame)
{
    const int codec = m_kind.encodeType;
    frame.encodetype = codec;
    frame.macurchannel = static_cast<uint8_t>(m_nChannelIndex);
    frame.channels = 1;
    frame.bitspersample = kDefaultBitsPerSample;
    frame.bitspersec = kDefaultBitsPerSecond;
    frame.samplespersec = AssumedSampleRate(codec);
    if (const auto adts = codec == kEncodeAAC ? ReadAdtsHeader(frame.Body()) : std::nullopt) {
        frame.channels = adts->config.channelConfiguration;
        // A higher index leaves the assumed rate standing.
        if (adts->config.samplingIndex <= kLastAdtsIndex)
            frame.samplespersec = adts->config.SampleRate();
    }
    if (codec == kEncodeMP2)
        m_mpegAudio.Describe(frame.Body(), frame);
    frame.frameseq = NextAudioFrameSeq();
    m_sink.OnFrame(frame, *this);
}

/// The next picture begins. What is collected leaves now, unless it is only headers, or a field that may be completed.
void CTsChnStream::BuildVideoFrame(const TimeInfo& date, ByteSpan next)
{
    // Only the bytes since the last picture start are tested. With 60 bytes of parameter sets
    // collected, m_nExamined becomes 60, they stay in the buffer, and the next call looks from
    // byte 60 on.
    const ByteSpan fresh = m_frameBuffer.Bytes().subspan(std::exchange(m_nExamined, m_frameBuffer.GetLength()));
    if (!HoldsPicture(*m_pESParser, fresh))
        return;

    // This parses the whole buffer, not just the fresh bytes, so two matching fields count as a
    // full frame and pass the test below.
    FrameInfo frame = DescribeVideo(date);
    if (IsSingleField(frame.picstruct)) {
        // A field has one chance to meet its partner.
        if (!std::exchange(m_bFieldWaits, true) && MayCompleteField(*m_pESParser, frame.Body(), next))
            return;
        frame.markflag = 1;
        frame.valid = kStatusIncomplete;
    }
    m_bGotIFrame |= frame.framesubtype == kSubtypeI;
    if (m_bGotIFrame)
        DeliverVideo(frame);
    ResetFrame();
}

FrameInfo CTsChnStream::DescribeVideo(const TimeInfo& date)
{
    FrameInfo frame = BeginRecord(date);
    frame.deinterlace = kDeinterlaceUnknown;
    frame.macurchannel = static_cast<uint8_t>(m_nChannelIndex);
    if (m_pESParser) {
        ReadPictureHeaders(*m_pESParser, frame.Body(), frame);
        // Set after the parse, so that the codec named by the PMT has the last word.
        frame.encodetype = m_kind.encodeType;
    }
    return frame;
}

void CTsChnStream::DeliverVideo(FrameInfo frame)
{
    // Numbered only on delivery, so dropped pictures leave no gap.
    frame.frameseq = NextVideoFrameSeq();
    FillFrameInfo(frame);
    frame.rate = WholeFrameRate(m_rateEstimator.Update(frame));
    m_sink.OnFrame(frame, *this);
}

} // namespace Tovra::Vexil
