/*
 * Cuts packets at their 16-bit length and turns them into frames on delivery. An audio packet goes
 * out as one frame, while video bodies collect in the gatherer until a flagged packet completes
 * the picture; other kinds are dropped.
 */
#include "StreamAnalzyer/Company/H3cStream.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {
namespace {

constexpr int kFlagsPos = 12;
constexpr int kKindPos = 17;
constexpr int kLengthPos = 18;
constexpr int kHeadSize = 24;

constexpr uint8_t kFlagLastPacket = 0x80;
constexpr uint8_t kKindAudio = 0;
constexpr uint8_t kKindVideo = 6;

} // namespace

void CH3cStream::OnClear()
{
    CDvrStreamBase::OnClear();
    // Otherwise packets from before the clear would end up in the next picture.
    m_gatherer.Reset();
}

bool CH3cStream::IsFrameHead(uint32_t window) const
{
    return window == kHeadWord;
}

FrameOutcome CH3cStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    const uint8_t* head = view.GetData(pos, kHeadSize);
    // The length counts the body alone, and the packet is taken without a look at the word behind
    // it.
    return head ? CutFrame(view, pos, kHeadSize, LoadLE16(head + kLengthPos), frame, EndCheck::None)
                : FrameOutcome::NeedsInput();
}

void CH3cStream::DeliverFrame(FrameInfo& packet, const ExtKXAVIFrameInfo* /*ext*/)
{
    const uint8_t* head = packet.framedata;
    if (head[kKindPos] == kKindAudio) {
        SetNarrowbandAudio(packet);
        // Strips the packet head, so that the frame's data is the bare audio.
        packet.SetData(packet.Body());
        packet.frameseq = NextAudioFrameSeq();
        m_pCallBack->OnFrame(packet, nullptr);
    } else if (head[kKindPos] == kKindVideo) {
        ReportError(m_gatherer.Append(packet.Body()));
        if ((head[kFlagsPos] & kFlagLastPacket) != 0)
            ReportError(m_gatherer.Deliver(*m_pCallBack));
    }
}

} // namespace Tovra::Vexil
