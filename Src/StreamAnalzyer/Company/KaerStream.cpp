#include "StreamAnalzyer/Company/KaerStream.h"

#include "ESParse/StartCode.h"
#include "Tools/ByteOrder.h"
#include "Tools/Log.h"

namespace Tovra::Vexil {
namespace {

constexpr int kHeaderSize = 16;
constexpr int kTickPos = 8;
constexpr int kKindPos = 9;
constexpr int kLengthPos = 10;
/// The sync word 00 00 00 01, from which the length counts. In the first block of a unit it is the start code.
constexpr int kSyncPos = 12;
constexpr int kSyncSize = 4;

constexpr uint8_t kKindAudio = 'P';
constexpr uint8_t kKindContinues = 0x80;

constexpr int kTicksPerSecond = 100;

size_t FindSync(ByteSpan piece)
{
    size_t pos = FindStartCode(piece, 1);
    while (pos < piece.size() && piece[pos - 1] != 0)
        pos = FindStartCode(piece, pos + 1);
    return pos < piece.size() ? pos - 1 : pos;
}

/// Calls `take(pos, block)` for each complete block. `result` receives its failures. Returns the first position at
/// which a block may yet be completed.
template <class Take>
int WalkBlocks(CLogicData& view, int& result, Take take)
{
    int pos = 0;
    while (const auto sync = view.Find(pos + kSyncPos, kSyncSize, FindSync)) {
        pos = *sync - kSyncPos;
        const ByteSpan block = view.GetSpan(pos, kSyncPos + LoadLE16(view.GetData(pos + kLengthPos, 2)));
        if (block.empty())
            return pos;
        if (const int taken = take(pos, block); taken != kOk)
            result = taken;
        pos += static_cast<int>(block.size());
    }
    return std::max(pos, view.GetSize() - kHeaderSize + 1);
}

} // namespace

int CKaerStream::Blocks::Append(ByteSpan block)
{
    const uint8_t kind = block[kKindPos];
    const size_t payloadPos = kind == kKindAudio || (kind & kKindContinues) ? kHeaderSize : kSyncPos;
    const int result = raw.Append(block);
    return result == kOk ? payload.Append(block.subspan(std::min(payloadPos, block.size()))) : result;
}

int CKaerStream::Blocks::HandOver(FrameInfo& frame, CBlockList& copies)
{
    const uint32_t rawSize = raw.GetLength();
    const uint8_t* bytes = raw.Append(payload.Bytes()) == kOk ? copies.Adopt(raw) : nullptr;
    if (!bytes)
        return kErrOutOfMemory;
    frame.SetData({bytes, rawSize});
    frame.SetBody({bytes + rawSize, payload.GetLength()});
    return kOk;
}

int CKaerStream::GatherFrame(ByteSpan extent, FrameInfo& frame, CBlockList& copies)
{
    CLogicData view;
    Blocks blocks;
    int result = view.SetData(extent);
    WalkBlocks(view, result, [&blocks](int /*pos*/, ByteSpan block) { return blocks.Append(block); });
    if (result != kOk)
        return result;
    return blocks.raw.GetLength() == frame.framedatalen ? blocks.HandOver(frame, copies) : kErrBadFormat;
}

int CKaerStream::ParseData(CLogicData& view, IFrameCallBack& sink)
{
    m_blockList.FreeAll();
    int result = kOk;
    const int end =
        WalkBlocks(view, result, [&](int pos, ByteSpan block) { return AppendBlock(view, pos, block, sink); });
    const int consumed = view.Consume(end);
    return result != kOk ? result : consumed;
}

int CKaerStream::FlushBuffer(CLogicData& view, IFrameCallBack& sink)
{
    // What is kept is the beginning of a block. If it has the frame's id, the frame is not all there.
    const uint8_t* id = view.GetData(0, sizeof(uint16_t));
    if (!m_gathered || (id && LoadLE16(id) == m_gathered->id))
        return kOk;
    return DeliverFrame(view, sink);
}

void CKaerStream::OnClear()
{
    m_gathered.reset();
    m_blocks.raw.Reset();
    m_blocks.payload.Reset();
}

int CKaerStream::AppendBlock(CLogicData& view, int pos, ByteSpan block, IFrameCallBack& sink)
{
    const uint16_t id = LoadLE16(block.data());
    const int64_t start = view.GetBaseOffset() + pos;
    const int64_t end = start + std::ssize(block);

    const int delivered = m_gathered && m_gathered->id != id ? DeliverFrame(view, sink) : kOk;
    const bool endless = m_gathered && end - m_gathered->start > kMaxFrameSize;
    if (endless) {
        VX_LOG(kLogWarning, "frame has no end within %d bytes, dropped", kMaxFrameSize);
        OnClear();
    }
    if (!m_gathered)
        m_gathered = Gathered{start, end, id, block[kTickPos], block[kKindPos] == kKindAudio, endless};

    const int appended = m_blocks.Append(block);
    m_gathered->end = end;
    m_gathered->damaged |= block.size() < kHeaderSize || appended != kOk;
    return delivered != kOk ? delivered : appended;
}

int CKaerStream::DeliverFrame(CLogicData& view, IFrameCallBack& sink)
{
    FrameInfo frame{};
    const int result = m_blocks.HandOver(frame, m_blockList);
    if (result == kOk) {
        frame.timestamp = m_gathered->tick;
        frame.frametype = m_gathered->audio ? kFrameAudio : kFrameVideo;
        if (m_gathered->damaged)
            frame.valid = kStatusBadLength;
        else if (m_gathered->audio)
            DescribeAudio(frame);
        else
            DescribeVideo(frame);

        const int64_t pos = m_gathered->start - view.GetBaseOffset();
        view.SetFrameMarks(pos, pos);
        sink.OnFrame(frame, nullptr);
    }
    OnClear();
    return result;
}

void CKaerStream::DescribeAudio(FrameInfo& frame)
{
    frame.encodetype = kEncodeG711A;
    frame.frameseq = m_helper.NextAudioFrameSeq();
    frame.samplespersec = 8000;
    frame.bitspersample = 8;
    frame.channels = 1;
}

void CKaerStream::DescribeVideo(FrameInfo& frame)
{
    frame.encodetype = kEncodeH264;
    frame.deinterlace = kDeinterlaceUnknown;
    m_h264Parser.Parse(frame.Body(), frame);
    frame.frameseq = m_helper.NextVideoFrameSeq();
    m_helper.FillFrameInfo(frame);
    CountTicks(m_gathered->tick);
    frame.rate = m_nRate;
}

/// The rate is the number of pictures in which the ticks last added up to a second.
void CKaerStream::CountTicks(int tick)
{
    if (m_lastTick) {
        m_nTickSum += tick - *m_lastTick + (tick < *m_lastTick ? kTicksPerSecond : 0);
        ++m_nTickFrames;
    }
    m_lastTick = tick;
    if (m_nTickSum >= kTicksPerSecond) {
        m_nRate = static_cast<int>(m_nTickFrames);
        m_nTickSum = m_nTickFrames = 0;
    }
}

} // namespace Tovra::Vexil
