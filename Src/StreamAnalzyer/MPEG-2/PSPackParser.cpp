#include "StreamAnalzyer/MPEG-2/PSPackParser.h"

#include "ESParse/StartCode.h"

namespace Tovra::Vexil {

void CPSPackParser::ParsePack(CLogicData& view, const PSPack& pack)
{
    const ByteSpan bytes = pack.Bytes(view);
    size_t pos = FindStartCode(bytes, pack.hasHeader ? PackHeaderLength(bytes) : 0);
    while (pos + kPESCodeSize <= bytes.size()) {
        pos += ParseUnit(bytes.subspan(pos), pack.start + static_cast<int64_t>(pos));
        pos = FindStartCode(bytes, pos);
    }
}

/// Gives the number of bytes to step over.
size_t CPSPackParser::ParseUnit(ByteSpan unit, int64_t offset)
{
    const uint32_t code = LoadBE32(unit.data());
    if (code == kStreamMapCode) {
        m_nNextPrivSubtype = kSubtypeI;
        return m_map.ParsePSMapTable(unit);
    }
    const int frameType = m_map.Classify(code);
    if (frameType == kFrameAudio)
        return BuildAndCallBackAudioFrame(unit, offset);
    if (frameType == kFrameVideo)
        return AddVideoPES(unit, offset);
    if (IsPrivateStream1(code)) {
        PESPayloadInfo undelivered;
        return CPESParser::GetPayloadWithParse(unit, undelivered);
    }
    return IsPESStartCode(code) ? GetPESLength(unit) : kStartCodeSize;
}

VX_POSRANGE CPSPackParser::TakeRange(int64_t offset, size_t length)
{
    constexpr int64_t kMaxLeadSize = 1024 * 1024;
    const int64_t wanted = std::exchange(m_nextRangeStart, std::nullopt).value_or(offset);
    const int64_t start = offset - wanted <= kMaxLeadSize ? wanted : offset;
    return {.start = start, .middle = offset, .end = offset + static_cast<int64_t>(length) - 1};
}

size_t CPSPackParser::AddVideoPES(ByteSpan pes, int64_t offset)
{
    PESPayloadInfo payload;
    const size_t length = CPESParser::GetPayloadWithParse(pes, payload);
    const VX_POSRANGE range = TakeRange(offset, length);
    if (payload.data.empty()) {
        if (payload.broken)
            m_assembler.MarkBroken();
        return length;
    }

    m_nPrevPts = m_nCurPts;
    if (uint64_t pts = 0; CPESParser::GetPTS(pes, pts) && pts != 0)
        m_nCurPts = pts;
    // The frame that a change of codec ends must not use up what the map has said about the next one.
    const int subtype = payload.priority ? m_nNextPrivSubtype : kSubtypeB;
    m_map.DetectVideoCodec(payload.data);
    m_assembler.SetEncodeType(m_map.VideoEncodeType());
    m_nNextPrivSubtype = subtype;
    // The first frame is dated by the map before it, not by one that comes before it is complete.
    if (!m_prevDate && m_map.VideoEncodeType() != kEncodeUnknown)
        m_prevDate = m_map.Date();
    m_videoPacket = range.middle;
    m_deferredError.Note(m_assembler.AddPayload(payload, range));
    m_videoPacket.reset();
    return length;
}

size_t CPSPackParser::BuildAndCallBackAudioFrame(ByteSpan pes, int64_t offset)
{
    uint64_t pts = 0;
    const bool hasPts = CPESParser::GetPTS(pes, pts);
    PESPayloadInfo payload;
    const size_t length = CPESParser::GetPayloadWithParse(pes, payload);
    const VX_POSRANGE range = TakeRange(offset, length);
    if (IsWaitingForI())
        return length;

    FrameInfo frame{};
    frame.frametype = kFrameAudio;
    frame.streamtype = m_map.StreamType();
    frame.frameseq = m_helper.NextAudioFrameSeq();
    frame.timestamp = static_cast<uint32_t>(pts / kPTSTicksPerMs);
    frame.markflag = payload.broken;
    frame.SetBody(payload.data);
    frame.SetDate(m_map.Date());
    const int64_t stepMs = hasPts ? m_audioClock.steps.TimestampStepTo(pts) : 0;
    m_bAudioInterrupted &= !hasPts;
    if (frame.frameseq != 1)
        AdvanceFrameDate(frame, m_audioClock, stepMs);
    m_map.DescribeAudio(frame);
    m_sink.OnPSFrame(frame, {&range, 1}, 0);
    return length;
}

void CPSPackParser::OnVideoFrame(FrameInfo& frame, CByteBuffer& body, PosRanges ranges, size_t lead)
{
    if (frame.framesubtype != kSubtypeI && IsWaitingForI()) {
        m_sink.OnPSFrameDropped();
        return;
    }
    CompleteVideoFrame(frame, !ranges.empty() && ranges.front().middle == m_videoPacket);
    if (!body.IsEmpty())
        frame.framebody = m_frameCopies.Adopt(body);
    if (frame.framebody)
        m_sink.OnPSFrame(frame, ranges, lead);
    else
        m_deferredError.Note(kErrOutOfMemory);
}

/// The time stamp of a packet is that of the first picture that begins in it (ISO/IEC 13818-1 2.4.3.7).
void CPSPackParser::CompleteVideoFrame(FrameInfo& frame, bool beganInThisPacket)
{
    // A private frame ends with its own last packet, any other with the next picture, mostly in the packet after.
    const bool isPrivate = IsPrivateVideoCodec(frame.encodetype);
    const uint64_t pts = isPrivate || beganInThisPacket ? m_nCurPts : m_nPrevPts;
    frame.streamtype = m_map.StreamType();
    frame.frameseq = m_helper.NextVideoFrameSeq();
    frame.timestamp = static_cast<uint32_t>(pts / kPTSTicksPerMs);
    DateVideoFrame(frame, pts);

    if (frame.framesubtype != kSubtypeI)
        m_helper.FillFrameInfo(frame);
    if (isPrivate)
        frame.framesubtype = m_nNextPrivSubtype;
    m_nNextPrivSubtype = kSubtypeP;

    if (const auto& video = m_map.HikVideo()) {
        if (isPrivate)
            video->DescribePicture(frame);
        if (video->frameInterval != 0)
            frame.rate = video->Rate();
    } else {
        frame.rate = WholeFrameRate(m_rateEstimator.Update(frame));
    }
    if (frame.rate < 1)
        frame.rate = kDefaultFrameRate;

    if (frame.framesubtype == kSubtypeI) {
        m_helper.FillFrameInfo(frame);
        m_videoClock.elapsedMs = m_audioClock.elapsedMs = 0;
        // This frame's date already allows for the jump.
        if (m_bAudioInterrupted)
            m_audioClock.steps = {};
    }
}

/// Here every private frame still counts as an I frame.
void CPSPackParser::DateVideoFrame(FrameInfo& frame, uint64_t pts)
{
    frame.SetDate(IsPrivateVideoCodec(frame.encodetype) ? m_map.Date() : m_prevDate.value_or(m_map.Date()));
    m_prevDate = m_map.Date();
    const int64_t stepMs = m_videoClock.steps.TimestampStepTo(pts);
    if (frame.framesubtype == kSubtypeI)
        m_IFrameDate = frame.Date();
    else
        AdvanceFrameDate(frame, m_videoClock, stepMs);
}

void CPSPackParser::AdvanceFrameDate(FrameInfo& frame, Clock& clock, int64_t stepMs)
{
    if (!m_map.HikVideo())
        return;
    clock.elapsedMs += stepMs;
    frame.SetDate(AddMilliseconds(m_IFrameDate.value_or(frame.Date()), clock.elapsedMs));
}

void CPSPackParser::Flush()
{
    m_nPrevPts = m_nCurPts;
    m_assembler.Flush();
    // Later input begins like the first: with its own map, not with the one before the flush.
    m_prevDate.reset();
}

void CPSPackParser::Clear()
{
    m_assembler.Reset();
    m_bAudioInterrupted = true;
    m_prevDate.reset();
}

} // namespace Tovra::Vexil
