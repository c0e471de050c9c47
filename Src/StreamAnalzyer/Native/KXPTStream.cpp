/*
 * Builds KXPT video and audio frames and reads the MPEG-4 picture headers. BuildFrame works from
 * the 8-byte header alone and numbers the picture; DeliverFrame later has ReadPicture find the
 * size and subtype, then passes the record to the frame helper and the base class.
 */
#include "StreamAnalzyer/Native/KXPTStream.h"

#include "StreamAnalzyer/RawStream/RawMPEG4Stream.h"

namespace Tovra::Vexil {
namespace {

/// The video object layer begins within so many bytes of a key frame.
constexpr size_t kLayerSpan = 100;

constexpr int kCifWidth = 352;
constexpr int kCifHeight = 288;

} // namespace

bool CKXPTStream::IsFrameHead(uint32_t window) const
{
    return window == kKxptHead || window == kKxAudioHead;
}

FrameOutcome CKXPTStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    if (view.GetBE32(pos) == kKxAudioHead)
        return BuildAudioFrame(view, pos, kKxAudioHeaderSize, kStreamAudio, frame);

    const auto length = view.GetLE32(pos + kLengthPos);
    FrameOutcome outcome = FrameOutcome::Frame();
    // The bound leaves room for the header within kMaxFrameSize. A head that breaks it is reported
    // as damaged but still gets its fields and number below. An empty `length` means that the word
    // has not arrived; a stated length of 0 is accepted.
    if (length > uint32_t{kMaxFrameSize - kHeaderSize})
        outcome = FrameOutcome::Damaged(frame);
    else if (!length || TakeBytes(view, pos, kHeaderSize, *length, frame).NeedsMoreInput())
        return FrameOutcome::NeedsInput();

    frame.frametype = kFrameVideo;
    frame.streamtype = kStreamKXPT;
    frame.encodetype = kEncodeMPEG4;
    frame.deinterlace = kDeinterlaceUnknown;
    frame.frameseq = m_frameHelper.NextVideoFrameSeq();
    return outcome;
}

/// The picture is read only now that its length is settled: a false one may reach over any number of other frames.
void CKXPTStream::DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext)
{
    if (frame.frametype == kFrameVideo) {
        const ByteSpan rest = frame.Data().subspan(std::min<size_t>(kHeaderSize, frame.framedatalen));
        ReadPicture(rest.first(std::min<size_t>(frame.framebodylen, rest.size())), frame);
        m_frameHelper.FillFrameInfo(frame);
    }
    CKXOldSubStream::DeliverFrame(frame, ext);
}

void CKXPTStream::ReadPicture(ByteSpan payload, FrameInfo& frame)
{
    // Whatever is not a key frame becomes P, with no size set here.
    if (m_parser.GetFrameType(payload) != kSubtypeI) {
        frame.framesubtype = kSubtypeP;
        return;
    }
    // Only the first 100 bytes are searched for the layer; if that fails, the size is taken to be
    // 352 by 288.
    if (m_parser.Parse(payload.first(std::min(payload.size(), kLayerSpan)), frame) < 0) {
        frame.width = kCifWidth;
        frame.height = kCifHeight;
    }
    ReadMPEG4Headers(payload, payload.size(), frame);
    frame.framesubtype = kSubtypeI;
}

} // namespace Tovra::Vexil
