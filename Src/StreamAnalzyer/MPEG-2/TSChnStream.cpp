#include "StreamAnalzyer/MPEG-2/TSChnStream.h"

#include "AVTool/Adts.h"
#include "ESParse/CodecProbe.h"
#include "ESParse/H264ESParser.h"
#include "ESParse/H265ESParser.h"
#include "ESParse/MPEG2ESParser.h"
#include "ESParse/MPEG4ESParser.h"
#include "Tools/Log.h"

#include <utility>

namespace Tovra::Vexil {
namespace {

// A PMT says nothing of the sample format, and only ADTS headers are read for it.
constexpr int kDefaultSampleRate = 16000;
constexpr int kG711SampleRate = 8000;
constexpr int kDefaultBitsPerSample = 16;
constexpr int kDefaultBitsPerSecond = 16000;
constexpr int kLastAdtsIndex = 11;

/// What the front of a PES payload is to the picture before it.
enum class Opening {
    Continuation,
    Picture, ///< A new picture, which may be the second field.
    Headers  ///< What stands only before a new frame.
};

Opening OpeningOfUnit(int encodeType, const ESUnit& unit)
{
    const auto pick = [](bool headers, bool picture) {
        return headers ? Opening::Headers : picture ? Opening::Picture : Opening::Continuation;
    };
    const uint8_t code = unit.code;
    switch (encodeType) {
    case kEncodeH264:
        return pick(H264::LeadsAccessUnit(H264::NalType(code)),
                    H264::IsSlice(H264::NalType(code)) && IsFirstSlice(unit.rest));
    case kEncodeH265:
        return pick(H265::NalType(code) == H265::kNalDelimiter, H265::BeginsFrame(unit));
    case kEncodeMPEG2:
        return pick(code == MPEG2::kSequenceHeader || code == MPEG2::kGroupOfPictures, code == MPEG2::kPicture);
    case kEncodeMPEG4:
        return pick(code == MPEG4::kVisualObjectSequence, code == MPEG4::kVop);
    default:
        return Opening::Continuation;
    }
}

/// `front` is what fits into one packet; the picture itself may begin later than that, behind long headers.
Opening ReadOpening(int encodeType, ByteSpan front)
{
    for (const ESUnit unit : ESUnits(front)) {
        if (const Opening opening = OpeningOfUnit(encodeType, unit); opening != Opening::Continuation)
            return opening;
    }
    return Opening::Continuation;
}

constexpr bool IsField(int picstruct)
{
    return picstruct == kPictureTopField || picstruct == kPictureBottomField;
}

} // namespace

CTsChnStream::CTsChnStream(uint16_t programNumber, uint16_t pid, int channelIndex, TSStreamKind kind,
                           ITSFrameSink& sink)
    : m_sink(sink), m_nProgramNumber(programNumber), m_nPid(pid), m_nChannelIndex(channelIndex)
{
    SetType(kind);
}

void CTsChnStream::SetType(TSStreamKind kind)
{
    m_pESParser = kind.frameType == kFrameVideo ? CreateESParser(kind.encodeType) : nullptr;
    m_kind = kind;
}

void CTsChnStream::Update(TSStreamKind kind)
{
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

int CTsChnStream::InputPacket(TSPacket packet, const TSFilePos* filePos, const TimeInfo& date)
{
    const TSElementaryData data = packet.GetElementaryData();
    if (data.pesPts)
        StartPes(data.bytes, *data.pesPts, date);
    if (!m_bStarted)
        return kOk;

    if (std::max(m_frameBuffer.GetLength(), m_packetLog.bytes.GetLength()) > kMaxFrameSize - kTSPacketSize) {
        VX_LOG(kLogWarning, "frame has no end within %d bytes, dropped", kMaxFrameSize);
        Clear();
    } else if (m_frameBuffer.Append(data.bytes) != kOk || (filePos && m_packetLog.Add(packet, *filePos) != kOk)) {
        Clear();
        return kErrOutOfMemory;
    }
    return kOk;
}

void CTsChnStream::StartPes(ByteSpan front, uint32_t pts, const TimeInfo& date)
{
    m_bStarted = true;
    if (m_kind.frameType == kFrameAudio) {
        FlushFrame(date);
    } else {
        const Opening opening = ReadOpening(m_kind.encodeType, front);
        if (opening == Opening::Continuation)
            return;
        BuildVideoFrame(date, opening == Opening::Headers);
    }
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
    frame.channels = 1;
    frame.bitspersample = kDefaultBitsPerSample;
    frame.bitspersec = kDefaultBitsPerSecond;
    frame.samplespersec = codec == kEncodeG711A || codec == kEncodeG711U ? kG711SampleRate : kDefaultSampleRate;
    if (const auto adts = codec == kEncodeAAC ? ReadAdtsHeader(frame.Body()) : std::nullopt) {
        frame.channels = adts->config.channelConfiguration;
        if (adts->config.samplingIndex <= kLastAdtsIndex)
            frame.samplespersec = adts->config.SampleRate();
    }
    frame.frameseq = NextAudioFrameSeq();
    m_sink.OnFrame(frame, *this);
}

/// The next picture begins. What is collected leaves now, unless it is only headers, or a field that may be completed.
void CTsChnStream::BuildVideoFrame(const TimeInfo& date, bool headersFollow)
{
    const ByteSpan fresh = m_frameBuffer.Bytes().subspan(std::exchange(m_nExamined, m_frameBuffer.GetLength()));
    if (!m_bFieldWaits && !m_pESParser->HasPicture(fresh))
        return;

    FrameInfo frame = DescribeVideo(date);
    if (IsField(frame.picstruct)) {
        // A field has one chance to meet its partner.
        if (!headersFollow && !std::exchange(m_bFieldWaits, true))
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
        m_pESParser->Parse(frame.Body(), frame);
        frame.framesubtype = m_pESParser->GetFrameType(frame.Body());
        frame.encodetype = m_kind.encodeType;
        if (m_kind.encodeType == kEncodeMPEG2 && IsField(frame.picstruct))
            frame.picstruct = CMPEG2ESParser::GetPicStruct(frame.Body());
    }
    return frame;
}

void CTsChnStream::DeliverVideo(FrameInfo frame)
{
    frame.frameseq = NextVideoFrameSeq();
    FillFrameInfo(frame);
    frame.rate = WholeFrameRate(m_rateEstimator.Update(frame));
    m_sink.OnFrame(frame, *this);
}

} // namespace Tovra::Vexil
