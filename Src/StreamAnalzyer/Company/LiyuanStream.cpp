#include "StreamAnalzyer/Company/LiyuanStream.h"

#include "ESParse/StartCode.h"
#include "StreamAnalzyer/Company/JoinedFrame.h"
#include "StreamAnalzyer/Company/N264.h"
#include "Tools/ByteOrder.h"
#include "Tools/Log.h"

namespace Tovra::Vexil {

void CLiyuanStream::OnClear()
{
    CStreamParseBase::OnClear();
    m_pBuffer62.Reset();
}

bool CLiyuanStream::IsFrameHead(uint32_t window) const
{
    return window == kHeadWord;
}

bool CLiyuanStream::IsNextFrameHead(uint32_t window) const
{
    return window == kTrailerWord || window == kHeadWord;
}

FrameOutcome CLiyuanStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    const auto size = FindFrameSize(view, pos);
    if (!size)
        return FrameOutcome::NeedsInput();
    frame.SetData(view.GetSpan(pos, *size));
    if (view.GetBE32(pos + *size - kTrailerSize) != kTrailerWord || !ReadFrame(frame))
        frame.valid = kStatusIncomplete;
    return FrameOutcome::Frame();
}

void CLiyuanStream::DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* /*ext*/)
{
    if (frame.valid == kStatusOk)
        m_pCallBack->OnFrame(frame, nullptr);
}

/// Up to the end of the trailer, wherever that is; for a frame that has lost it, up to where the scan goes on.
std::optional<int> CLiyuanStream::FindFrameSize(CLogicData& view, int pos)
{
    const auto length = view.GetLE32(pos + kLengthPos);
    if (!length)
        return std::nullopt;

    const bool mayWait = view.GetSize() - pos <= kMaxUnfinishedSize;
    if (const int64_t size = int64_t{*length} + kOverhead; size <= kMaxFrameSize) {
        const auto trailer = view.GetBE32(pos + size - kTrailerSize);
        if (trailer == kTrailerWord)
            return static_cast<int>(size);
        if (!trailer && mayWait)
            return std::nullopt;
    }

    if (const auto next = FindNextHead(view, pos, kHeadWordSize))
        return *next - pos + (view.GetBE32(*next) == kTrailerWord ? kTrailerSize : 0);
    if (mayWait)
        return std::nullopt;
    VX_LOG(kLogError, "logicData's size is more than 4MB, clear!");
    return view.GetSize() - pos - kHeadWordSize + 1;
}

/// Describes the frame in `frame.Data()`; false when it is not to be delivered.
bool CLiyuanStream::ReadFrame(FrameInfo& frame)
{
    const ByteSpan bytes = frame.Data();
    if (bytes.size() < kOverhead) {
        VX_LOG(kLogError, "the FRAME is too SMALL! actual(%d), should more than %d!", static_cast<int>(bytes.size()),
               kOverhead);
        return false;
    }

    const uint32_t length = LoadLE32(&bytes[kLengthPos]);
    const uint32_t room = frame.framedatalen - kOverhead;
    // Opaque payloads take their size from the trailer; a picture that is read by its length and ends before the
    // trailer would come out cut.
    const uint8_t kind = bytes[kKindPos];
    const bool opaque = kind == kKindOpaque1 || kind == kKindOpaque2;
    const bool sound = opaque ? length <= room : length == room;
    if (!sound)
        VX_LOG(kLogWarning, "value(%d) of length filed is not same as the actual dataLen(%d)", length, room);
    frame.SetBody(bytes.subspan(kHeaderSize, std::min(length, room)));
    frame.streamtype = kStreamLiyuan;
    frame.frametype = kFrameVideo;
    frame.deinterlace = kDeinterlaceUnknown;

    // A frame that has lost bytes is still read: its headers and its number hold for the frames behind it.
    return ReadPicture(frame) && sound;
}

bool CLiyuanStream::ReadPicture(FrameInfo& frame)
{
    switch (const uint8_t kind = frame.framedata[kKindPos]) {
    case kKindN264:
    case kKindFragment:
        if (const int result = kind == kKindN264 ? UnpackN264(frame) : GatherFragment(frame); result != kOk) {
            if (result == kErrOutOfMemory)
                ReportError(result);
            return false;
        }
        frame.encodetype = kEncodeH264;
        m_h264Parser.Parse(frame.Body(), frame);
        break;
    case kKindMPEG4:
        frame.encodetype = kEncodeMPEG4;
        m_mpeg4Parser.Parse(frame.Body(), frame);
        frame.framesubtype = m_mpeg4Parser.GetFrameType(frame.Body());
        break;
    case kKindOpaque1:
    case kKindOpaque2:
        frame.framebodylen = frame.framedatalen - kOverhead;
        ReadRateAndNumber(frame);
        return true;
    default:
        return false;
    }
    ReadRateAndNumber(frame);
    m_helper.FillFrameInfo(frame);
    return true;
}

int CLiyuanStream::UnpackN264(FrameInfo& frame)
{
    const ByteSpan packed = frame.Data().first(kHeaderSize + frame.framebodylen);
    return JoinBody(frame, m_pBuffer40, m_copies,
                    [packed](CByteBuffer& out) { return ParseN264_New(packed, kHeaderSize, out); });
}

/// Makes the gathered fragments the body once they hold a picture; kErrListEmpty until then.
int CLiyuanStream::GatherFragment(FrameInfo& frame)
{
    const size_t searched = m_pBuffer62.GetLength() - std::min<size_t>(m_pBuffer62.GetLength(), kStartCodeSize);
    if (const int result = m_pBuffer62.Append(frame.Body()); result != kOk)
        return result;

    if (!m_h264Parser.HasPicture(m_pBuffer62.Bytes().subspan(searched))) {
        if (m_pBuffer62.GetLength() > kMaxUnfinishedSize) {
            VX_LOG(kLogWarning, "m_pBuffer62's size is more than 4MB, Clear!");
            m_pBuffer62.Reset();
        }
        return kErrListEmpty;
    }
    frame.framebodylen = m_pBuffer62.GetLength();
    frame.framebody = m_copies.Adopt(m_pBuffer62);
    return frame.framebody ? kOk : kErrOutOfMemory;
}

void CLiyuanStream::ReadRateAndNumber(FrameInfo& frame)
{
    uint32_t rate = frame.framedata[kRatePos];
    uint32_t number = LoadLE32(frame.framedata + kNumberPos);
    // Some N264 recorders have the two the other way round, which leaves the number 8 bits.
    if (frame.framedata[kKindPos] == kKindN264 && number <= kMaxRate) {
        std::swap(rate, number);
        if (number == 0)
            m_nNumberHigh += kShortNumberRange;
        number += m_nNumberHigh;
    }
    if (rate > kMaxRate) {
        VX_LOG(kLogWarning, "frame rate is more than 50, modify to 25.");
        rate = kDefaultFrameRate;
    }
    frame.rate = static_cast<int>(rate);
    frame.frameseq = static_cast<int>(number);
}

} // namespace Tovra::Vexil
