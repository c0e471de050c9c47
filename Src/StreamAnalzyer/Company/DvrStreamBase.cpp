/*
 * Turns a head position and a body size into a frame record with its bytes, and has the picture
 * inside described by an elementary stream parser. A format's BuildFrame calls one of the cuts
 * first, and ReadPicture after it, because the picture is read from the body that the cut set. The
 * codec and its parser are the state kept from frame to frame.
 */
#include "StreamAnalzyer/Company/DvrStreamBase.h"

#include "ESParse/CodecProbe.h"

namespace Tovra::Vexil {

CDvrStreamBase::CDvrStreamBase(int streamType, std::initializer_list<uint8_t> leadBytes)
    : CStreamParseBase(leadBytes), m_nStreamType(streamType)
{}

FrameOutcome CDvrStreamBase::CutFrame(CLogicData& view, int pos, int headSize, int64_t bodySize, FrameInfo& frame,
                                      EndCheck check)
{
    frame.streamtype = m_nStreamType;
    // Checked in 64 bits before the sum below is narrowed to int. The record leaves here without
    // bytes.
    if (bodySize < 0 || bodySize > kMaxFrameSize - headSize)
        return FrameOutcome::Damaged(frame);

    int size = headSize + static_cast<int>(bodySize);
    // With a head of 22 and a body of 100, 122 bytes do at a flush; otherwise the word behind them
    // must be there too.
    if (!view.HasRange(pos, check == EndCheck::Awaited && !IsFlushing() ? size + kHeadWordSize : size))
        return FrameOutcome::NeedsInput();

    FrameOutcome outcome = FrameOutcome::Frame();
    // At a flush there may be no word behind the frame. The length is then believed unchecked.
    const auto next = check == EndCheck::None ? std::nullopt : view.GetBE32(pos + size);
    if (next && !IsNextFrameHead(*next)) {
        outcome = FrameOutcome::Damaged(frame);
        // The frames that the length reaches into must not be read as part of this picture.
        if (const auto head = FindNextHead(view, pos, kHeadWordSize))
            size = std::clamp(*head - pos, headSize, size);
    }
    frame.SetData(view.GetSpan(pos, size));
    frame.SetBody(frame.Data().subspan(headSize));
    return outcome;
}

FrameOutcome CDvrStreamBase::CutAtNextHead(CLogicData& view, int pos, int headSize, FrameInfo& frame)
{
    if (!view.HasRange(pos, headSize + 1))
        return FrameOutcome::NeedsInput();
    const auto next = FindNextHead(view, pos, headSize);
    if (!next && !IsFlushing())
        return FrameOutcome::NeedsInput();
    // A frame at 0 with a head of 22 and the next head at 150 gets a body of 128. The cut's own
    // size limit still applies.
    return CutFrame(view, pos, headSize, next.value_or(view.GetSize()) - pos - headSize, frame, EndCheck::None);
}

FrameOutcome CDvrStreamBase::MarkUnknownPacket(FrameInfo& frame) const
{
    frame.streamtype = m_nStreamType;
    return FrameOutcome::Unsupported(frame);
}

void CDvrStreamBase::SetCodec(int encodeType)
{
    // The same codec again keeps its parser, and with it whatever that has learned from earlier
    // frames.
    if (encodeType != m_nEncodeType) {
        m_pParser = CreateESParser(encodeType);
        m_nEncodeType = encodeType;
    }
}

void CDvrStreamBase::ProbeCodec(ByteSpan body)
{
    const ProbedCodec codec = ProbeVideoCodec(body);
    if (codec == ProbedCodec::MPEG4)
        SetCodec(kEncodeMPEG4);
    else if (codec == ProbedCodec::H264)
        SetCodec(kEncodeH264Dvr);
}

void CDvrStreamBase::ReadPicture(FrameInfo& frame)
{
    const ByteSpan body = frame.Body();
    // A body that settles nothing leaves the codec open, and the next picture is probed again.
    if (!HasCodec())
        ProbeCodec(body);
    frame.frametype = kFrameVideo;
    frame.frameseq = NextVideoFrameSeq();
    frame.encodetype = m_nEncodeType;
    frame.deinterlace = kDeinterlaceUnknown;

    if (body.empty() && frame.valid == kStatusBadLength) {
        // As an I frame it would hand its lack of a size down to the frames behind it.
        frame.framesubtype = kSubtypeUnknown;
    } else if (HasCodec()) {
        m_pParser->Parse(body, frame);
        if (m_nEncodeType == kEncodeMPEG4)
            frame.framesubtype = m_pParser->GetFrameType(body);
    }
}

void CDvrStreamBase::SetNarrowbandAudio(FrameInfo& frame)
{
    frame.frametype = kFrameAudio;
    frame.samplespersec = kNarrowbandRate;
    frame.bitspersample = 16;
    frame.channels = 1;
}

void CDvrStreamBase::DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* /*ext*/)
{
    m_pCallBack->OnFrame(frame, nullptr);
}

bool CDvrStreamBase::SearchNextFrameHead(CLogicData& view, int frameStart, FrameInfo& frame)
{
    if (!CStreamParseBase::SearchNextFrameHead(view, frameStart, frame))
        return false;
    // Has to follow the base's search, which measures the length that an override may work from.
    frame.framebodylen = GetDamagedBodySize(frame);
    return true;
}

} // namespace Tovra::Vexil
