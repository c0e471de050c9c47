#include "StreamAnalzyer/Native/NewStream.h"

#include "AVTool/KxAudio.h"
#include "Tools/Time.h"

namespace Tovra::Vexil {
namespace {

constexpr uint32_t kFirstH264Head = 0x000001FC;
constexpr uint32_t kShortKeyHeaderSize = 16;

/// By the kind in byte 4 of a data frame.
constexpr std::array<uint32_t, 8> kDataHeaderSizes{0, 12, 12, 0, 17, 16, 17, 12};
constexpr int kLongestDataHeader = 17;

struct KeyHeader {
    int codingKind;
    int rate;
    int interlaceCode;
    int width;
    int height;
    TimeInfo date;
};

KeyHeader ReadKeyHeader(ByteSpan bytes)
{
    return {.codingKind = bytes[4] & 0x0F,
            .rate = bytes[5] & 0x1F,
            .interlaceCode = bytes[5] >> 5,
            .width = bytes[6] * 8,
            .height = bytes[7] * 8,
            .date = PackedTimeToDate(LoadLE32(&bytes[8]))};
}

int Deinterlace(const KeyHeader& header, int encodeType)
{
    constexpr int kFieldCoded = 2;
    if (encodeType == kEncodeH264 && header.codingKind == kFieldCoded)
        return 1;
    const bool fullHeight =
        (header.width == 704 || header.width == 352) && (header.height == 576 || header.height == 480);
    return header.interlaceCode != 0 || fullHeight ? header.interlaceCode : kDeinterlaceUnknown;
}

/// Years behind the short header are folded back from 2020 on.
int CorrectedYear(int year)
{
    if (year >= 2050)
        year -= 42;
    return year >= 2020 ? year - 16 : year;
}

void DescribeKeyFrame(uint32_t head, uint32_t headerSize, FrameInfo& frame)
{
    const KeyHeader header = ReadKeyHeader(frame.Data());
    frame.framesubtype = kSubtypeI;
    frame.encodetype = head >= kFirstH264Head ? kEncodeH264 : kEncodeMPEG4;
    frame.width = header.width;
    frame.height = header.height;
    frame.rate = header.rate;
    frame.deinterlace = Deinterlace(header, frame.encodetype);
    frame.SetDate(header.date);
    if (headerSize == kShortKeyHeaderSize)
        frame.year = CorrectedYear(frame.year);
}

} // namespace

bool CNewStream::IsFrameHead(uint32_t window) const
{
    return window == kKxAudioHead || window == kNewDataHead || IsNewVideoHead(window);
}

FrameOutcome CNewStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    const uint32_t head = view.GetBE32(pos).value_or(0);
    frame.streamtype = kStreamNew;
    if (head == kNewDataHead)
        return BuildDataFrame(view, pos, frame);

    frame.SetDate(m_frameHelper.LastIFrame().Date());
    return head == kKxAudioHead ? BuildAudioFrame(view, pos, kKxAudioHeaderSize, kStreamNew, frame)
                                : BuildVideoFrame(view, pos, head, frame);
}

FrameOutcome CNewStream::BuildVideoFrame(CLogicData& view, int pos, uint32_t head, FrameInfo& frame)
{
    const uint32_t headerSize = m_variant.HeaderSize(head);
    const uint8_t* header = view.GetData(pos, headerSize);
    if (!header ||
        TakeBytes(view, pos, headerSize, LoadLE24(header + m_variant.LengthPos(head)), frame).NeedsMoreInput())
        return FrameOutcome::NeedsInput();

    frame.frametype = kFrameVideo;
    frame.framesubtype = kSubtypeP;
    if (m_variant.IsKeyHead(head))
        DescribeKeyFrame(head, headerSize, frame);
    m_frameHelper.FillFrameInfo(frame);
    return FrameOutcome::Frame();
}

/// A data frame has no length: it runs to the next head.
FrameOutcome CNewStream::BuildDataFrame(CLogicData& view, int pos, FrameInfo& frame)
{
    const auto next = FindNextHead(view, pos, kHeadWordSize);
    if (!IsFlushing() && (!next || !view.HasRange(pos, kLongestDataHeader)))
        return FrameOutcome::NeedsInput();

    frame.frametype = kFrameData;
    frame.frameseq = m_frameHelper.NextDataFrameSeq();
    frame.SetData(view.GetSpan(pos, next.value_or(view.GetSize()) - pos));
    const uint8_t kind = view.GetByte(pos + kHeadWordSize);
    const uint32_t headerSize = kind < kDataHeaderSizes.size() ? kDataHeaderSizes[kind] : 0;
    if (headerSize > frame.framedatalen)
        return FrameOutcome::Damaged(frame);
    frame.SetBody(frame.Data().subspan(headerSize));
    return FrameOutcome::Frame();
}

void CNewStream::DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* /*ext*/)
{
    // Pictures ahead of the first key frame have no size, and get no number.
    if (frame.frametype == kFrameVideo && frame.width != 0) {
        if (frame.height == 0)
            return;
        frame.frameseq = m_frameHelper.NextVideoFrameSeq();
    }
    m_pCallBack->OnFrame(frame, nullptr);
}

} // namespace Tovra::Vexil
