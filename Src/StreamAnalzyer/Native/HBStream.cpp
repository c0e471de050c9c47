/*
 * Unpacks video from numbered blocks: the base class cuts the input into blocks and audio frames,
 * DeliverFrame feeds the blocks to an inner MPEG-4 analyzer, and its pictures come back through
 * OnFrame. Audio goes straight to the caller. The state ties both levels together, since damage
 * seen in the blocks decides which pictures may leave.
 */
#include "StreamAnalzyer/Native/HBStream.h"

#include "StreamAnalzyer/RawStream/RawMPEG4Stream.h"

namespace Tovra::Vexil {
namespace {

constexpr uint32_t kBlockHeaderSize = 16;
constexpr uint32_t kBlockPayloadSize = 1024;
constexpr int kRatePos = 5;
constexpr int kSizePos = 6;
constexpr int kSequencePos = 12;

} // namespace

int CHBStream::Init()
{
    return m_video.Open(std::make_unique<CRawMPEG4StreamEx>());
}

int CHBStream::FlushBuffer(CLogicData& view, IFrameCallBack& sink)
{
    const int result = CKXOldSubStream::FlushBuffer(view, sink);
    // The outer stream goes first, since blocks that it still delivers are fed to the inner one.
    m_video.Flush(*this);
    return result;
}

void CHBStream::OnClear()
{
    CKXOldSubStream::OnClear();
    m_video.Clear();
    m_lastBlockSeq.reset();
    m_state = State::Delivering;
}

bool CHBStream::IsFrameHead(uint32_t window) const
{
    return window == kHbBlockHead || window == kKxAudioHead;
}

FrameOutcome CHBStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    if (view.GetBE32(pos) == kKxAudioHead)
        return BuildAudioFrame(view, pos, kKxAudioLongHeaderSize, kStreamHB, frame);
    if (const FrameOutcome taken = TakeBytes(view, pos, kBlockHeaderSize, kBlockPayloadSize, frame);
        taken.NeedsMoreInput())
        return taken;

    frame.frametype = kFrameVideo;
    const uint16_t size = LoadLE16(frame.framedata + kSizePos);
    // A rate byte of 200 gives 200 >> 3 = 25. A size of 0x24B0 gives 22 * 16 = 352 for the width
    // and 18 * 16 = 288 for the height.
    const PictureFormat format{frame.framedata[kRatePos] >> 3, (size >> 3 & 0x3F) * 16, (size >> 9) * 16};
    if (m_format.width != 0 && format != m_format)
        BreakSequence();
    m_format = format;
    return FrameOutcome::Frame();
}

FrameOutcome CHBStream::CheckFrameEnd(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext)
{
    const FrameOutcome outcome = CKXOldSubStream::CheckFrameEnd(view, pos, frame, ext);
    if (frame.valid == kStatusOk && frame.frametype == kFrameVideo) {
        const uint32_t sequence = LoadLE32(frame.framedata + kSequencePos);
        // If 9 follows 7, block 9 is marked and the count forgotten, so the next block is accepted
        // whatever its number. After the highest 32-bit number, 0 is in sequence.
        if (m_lastBlockSeq && sequence != *m_lastBlockSeq + 1)
            frame.valid = kStatusSequenceGap;
        m_lastBlockSeq = sequence;
    }
    if (frame.valid != kStatusOk)
        BreakSequence();
    return outcome;
}

void CHBStream::BreakSequence()
{
    m_lastBlockSeq.reset();
    m_state = State::Damaged;
}

void CHBStream::DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* /*ext*/)
{
    if (frame.valid != kStatusOk)
        return;

    if (frame.frametype == kFrameAudio) {
        m_pCallBack->OnFrame(frame, nullptr);
    } else if (m_state == State::Damaged) {
        // What the inner stream holds belongs to the time before the break. The present block is
        // not fed either; feeding starts with the one after it.
        m_video.Clear();
        m_state = State::WaitingForIFrame;
    } else if (const int result = m_video.Feed(frame.Body(), *this); result != kOk) {
        ReportError(result);
        BreakSequence();
    }
}

int CHBStream::OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* /*ext*/)
{
    if (frame.frametype != kFrameVideo)
        return kOk;
    if (m_state == State::WaitingForIFrame && frame.framesubtype == kSubtypeI)
        m_state = State::Delivering;
    if (m_state != State::Delivering)
        return kOk;

    if (KeepFrameBytes(frame, m_frameCopies) != kOk) {
        m_state = State::WaitingForIFrame;
        ReportError(kErrOutOfMemory);
        return kErrOutOfMemory;
    }
    frame.streamtype = kStreamHB;
    frame.rate = m_format.rate;
    return m_pCallBack->OnFrame(frame, nullptr);
}

} // namespace Tovra::Vexil
