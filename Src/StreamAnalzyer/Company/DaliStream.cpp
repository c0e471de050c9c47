#include "StreamAnalzyer/Company/DaliStream.h"

#include "Tools/ByteOrder.h"
#include "Tools/Time.h"

namespace Tovra::Vexil {
namespace {

constexpr std::string_view kH264Tag = "DALI264";
constexpr std::string_view kMPEG4Tag = "DALIMP4";
constexpr int kTagSize = 7;

// Unlike most recorders', these heads are big-endian.
constexpr int kH264KindPos = 14;
constexpr int kH264TicksPos = 15;
constexpr int kH264ClockPos = 16;
constexpr int kH264LengthPos = 20;
constexpr int kH264HeadSize = 24;

constexpr int kMPEG4KindPos = 13;
constexpr int kMPEG4LengthPos = 14;
constexpr int kMPEG4HeadSize = 16;

constexpr uint8_t kLastVideoKind = 1;
constexpr uint32_t kMsPerTick = 10;

} // namespace

bool CDaliStream::IsFrameHead(uint32_t window) const
{
    return window == kHeadWord || window == kTagWord;
}

FrameOutcome CDaliStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    if (view.GetBE32(pos) == kTagWord)
        return ReadTag(view, pos);

    const uint8_t* head = view.GetData(pos, GetHeadSize());
    if (!head)
        return FrameOutcome::NeedsInput();
    if (head[m_bMPEG4 ? kMPEG4KindPos : kH264KindPos] > kLastVideoKind)
        return MarkUnknownPacket(frame);
    const uint32_t bodySize = m_bMPEG4 ? LoadBE16(head + kMPEG4LengthPos) : LoadBE32(head + kH264LengthPos);
    const FrameOutcome cut = CutFrame(view, pos, GetHeadSize(), bodySize, frame);
    if (cut.NeedsMoreInput())
        return cut;

    SetCodec(m_bMPEG4 ? kEncodeMPEG4 : kEncodeH264Dvr);
    ReadPicture(frame);
    if (!m_bMPEG4) {
        frame.timestamp = head[kH264TicksPos] * kMsPerTick;
        frame.SetDate(TimeToDate(LoadBE32(head + kH264ClockPos)));
    }
    FillFromKeyFrame(frame);
    return cut;
}

uint32_t CDaliStream::GetDamagedBodySize(const FrameInfo& frame) const
{
    return std::max(static_cast<int>(frame.framedatalen) - GetHeadSize(), 0);
}

FrameOutcome CDaliStream::ReadTag(CLogicData& view, int pos)
{
    const ByteSpan tag = view.GetSpan(pos, kTagSize);
    if (tag.empty())
        return FrameOutcome::NeedsInput();
    if (std::ranges::equal(tag, kH264Tag))
        m_bMPEG4 = false;
    else if (std::ranges::equal(tag, kMPEG4Tag))
        m_bMPEG4 = true;
    return FrameOutcome::Skip(kTagSize);
}

int CDaliStream::GetHeadSize() const
{
    return m_bMPEG4 ? kMPEG4HeadSize : kH264HeadSize;
}

} // namespace Tovra::Vexil
