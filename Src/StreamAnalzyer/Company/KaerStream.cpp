/*
 * Joins blocks into frames. WalkBlocks finds complete blocks by sync word and stated length,
 * ProcessBlock gathers those that share an id, and a block with another id makes DeliverFrame send
 * the gathered frame to the sink. The last frame therefore waits for FlushBuffer. What is gathered
 * outlives a ParseData call, so its offsets count from the start of the stream and not of the
 * view. GatherFrame repeats the walk on local objects and leaves the parser's state alone.
 */
#include "StreamAnalzyer/Company/KaerStream.h"

#include "ESParse/StartCode.h"
#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {
namespace {

constexpr int kHeaderSize = 16;
constexpr int kTickPos = 8;
constexpr int kKindPos = 9;
constexpr int kLengthPos = 10;
/// The sync word 00 00 00 01, from which the length counts. In the first block of a unit it is the start code.
constexpr int kSyncPos = 12;
constexpr int kSyncSize = 4;
constexpr uint32_t kSyncWord = 1;

constexpr uint8_t kKindAudio = 'P';
constexpr uint8_t kKindContinues = 0x80;

constexpr int kTicksPerSecond = 100;

size_t FindSync(ByteSpan piece)
{
    // Starting at 1 keeps piece[pos - 1] in range. A start code at 5 counts only if byte 4 is zero
    // too, and the sync word is then at 4.
    size_t pos = FindStartCode(piece, 1);
    while (pos < piece.size() && piece[pos - 1] != 0)
        pos = FindStartCode(piece, pos + 1);
    return pos < piece.size() ? pos - 1 : pos;
}

std::optional<int> FindBlock(CLogicData& view, int from)
{
    // The search skips 12 bytes so that the block found cannot begin before `from`: a sync word at
    // 112 means a block at 100.
    const auto sync = view.Find(from + kSyncPos, kSyncSize, FindSync);
    return sync ? std::optional(*sync - kSyncPos) : std::nullopt;
}

int StatedSize(const uint8_t* header)
{
    // A length of 500 makes a block of 512 bytes. Even a length of 0 gives 12, so the size is
    // never zero.
    return kSyncPos + LoadLE16(header + kLengthPos);
}

/// The next block that ends where another begins, or with the input. The sync word alone proves little inside a
/// picture, whose start codes look the same.
std::optional<int> FindConfirmedBlock(CLogicData& view, int from)
{
    for (auto pos = FindBlock(view, from); pos; pos = FindBlock(view, *pos + 1)) {
        // The sync word just found is the end of the header, so all 16 bytes can be read.
        const int end = *pos + StatedSize(view.GetData(*pos, kHeaderSize));
        if (end == view.GetSize() || view.GetBE32(end + kSyncPos) == kSyncWord)
            return pos;
    }
    return std::nullopt;
}

/// Calls `take(pos, block)` for each complete block from `from` on. Returns the first position at which a block may
/// yet be completed.
template <class Take>
int WalkBlocks(CLogicData& view, int from, Take take)
{
    while (const auto pos = FindBlock(view, from)) {
        const ByteSpan block = view.GetSpan(*pos, StatedSize(view.GetData(*pos, kHeaderSize)));
        // As no stated size is zero, an empty span means that the block's end has not arrived. Its
        // position is returned so that it is tried again with more input.
        if (block.empty())
            return *pos;
        take(*pos, block);
        from = *pos + static_cast<int>(block.size());
    }
    // The last 15 bytes may be the beginning of a header and are kept: of 100 bytes without a
    // block, 85 are finished. The maximum keeps the result from falling back into a block already
    // taken.
    return std::max(from, view.GetSize() - kHeaderSize + 1);
}

} // namespace

int CKaerStream::Blocks::Append(ByteSpan block)
{
    const uint8_t kind = block[kKindPos];
    // Audio and continuing blocks drop the sync word; other blocks keep it, as the picture needs
    // its start code. The minimum covers blocks of 12 to 15 bytes, which end before the payload
    // would begin.
    const size_t payloadPos = kind == kKindAudio || (kind & kKindContinues) ? kHeaderSize : kSyncPos;
    const int result = raw.Append(block);
    return result == kOk ? payload.Append(block.subspan(std::min(payloadPos, block.size()))) : result;
}

int CKaerStream::Blocks::HandOver(FrameInfo& frame, CBlockList& copies)
{
    // Taken before the payloads are appended, because it marks where the body begins: 300 bytes of
    // blocks and 268 of payload give a body from 300 to 568.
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
    bool outOfMemory = view.SetData(extent) != kOk;
    WalkBlocks(view, 0, [&](int /*pos*/, ByteSpan block) { outOfMemory |= blocks.Append(block) != kOk; });
    if (outOfMemory)
        return kErrOutOfMemory;
    // A damaged block may have been delivered with a size other than the one it states, so this
    // walk can gather a different number of bytes. Such a result is refused.
    return blocks.raw.GetLength() == frame.framedatalen ? blocks.HandOver(frame, copies) : kErrBadFormat;
}

int CKaerStream::ParseData(CLogicData& view, IFrameCallBack& sink)
{
    // Delivered frames point into these copies, so they last until the next ParseData. FlushBuffer
    // leaves them in place.
    m_blockList.FreeAll();
    m_deferredError = {};
    const int consumed = view.Consume(ProcessBlocks(view, 0, sink));
    return m_deferredError.Take(consumed);
}

int CKaerStream::FlushBuffer(CLogicData& view, IFrameCallBack& sink)
{
    m_deferredError = {};
    // What is kept is the beginning of a block. If further blocks follow, it is its length that is damaged.
    int pos = 0;
    while (const auto next = FindConfirmedBlock(view, pos + kHeaderSize)) {
        // These bytes go in as one block whose size contradicts its header, which makes
        // ProcessBlock mark the frame as damaged.
        ProcessBlock(view, pos, view.GetSpan(pos, *next - pos), sink);
        pos = ProcessBlocks(view, *next, sink);
    }

    // A cut-off block with the id of the gathered frame means that the frame is not all there.
    const uint8_t* id = view.GetData(pos, sizeof(uint16_t));
    if (m_gathered && (!id || LoadLE16(id) != m_gathered->id))
        DeliverFrame(view, sink);
    const int consumed = view.Consume(pos);
    return m_deferredError.Take(consumed);
}

void CKaerStream::OnClear()
{
    // This also runs after every delivery, so the tick count and the rate must not be reset here.
    m_gathered.reset();
    m_blocks.raw.Reset();
    m_blocks.payload.Reset();
}

int CKaerStream::ProcessBlocks(CLogicData& view, int from, IFrameCallBack& sink)
{
    return WalkBlocks(view, from, [&](int pos, ByteSpan block) { ProcessBlock(view, pos, block, sink); });
}

void CKaerStream::ProcessBlock(CLogicData& view, int pos, ByteSpan block, IFrameCallBack& sink)
{
    const uint16_t id = LoadLE16(block.data());
    const int64_t start = view.GetBaseOffset() + pos;
    const int64_t end = start + std::ssize(block);

    // Must come before the new block is stored, since delivery empties m_gathered and m_blocks.
    if (m_gathered && m_gathered->id != id)
        DeliverFrame(view, sink);
    // A frame that spans too much is dropped, and gathering restarts with this block. Passing
    // `endless` as the damaged flag keeps the remainder from being parsed as a whole frame.
    const bool endless = m_gathered && end - m_gathered->start > kMaxFrameSize;
    if (endless) {
        VX_LOG_ENDLESS_FRAME();
        OnClear();
    }
    if (!m_gathered)
        m_gathered = Gathered{start, end, id, block[kTickPos], block[kKindPos] == kKindAudio, endless};

    const bool appended = m_blocks.Append(block) == kOk;
    const bool sound = block.size() >= kHeaderSize && std::ssize(block) == StatedSize(block.data());
    m_gathered->end = end;
    m_gathered->damaged |= !sound || !appended;
    if (!appended)
        m_deferredError.Note(kErrOutOfMemory);
}

void CKaerStream::DeliverFrame(CLogicData& view, IFrameCallBack& sink)
{
    FrameInfo frame{};
    if (m_blocks.HandOver(frame, m_blockList) == kOk) {
        frame.timestamp = m_gathered->tick;
        frame.frametype = m_gathered->audio ? kFrameAudio : kFrameVideo;
        if (m_gathered->damaged)
            frame.valid = kStatusBadLength;
        else if (m_gathered->audio)
            BuildAudioFrame(frame);
        else
            BuildVideoFrame(frame);

        // Negative if the frame began in input already consumed: a start of 4200 with a base
        // offset of 5000 gives -800.
        const int64_t pos = m_gathered->start - view.GetBaseOffset();
        view.SetFrameMarks(pos, pos);
        sink.OnFrame(frame, nullptr);
    } else {
        m_deferredError.Note(kErrOutOfMemory);
    }
    // Only after OnFrame, because GetFrameExtent reads m_gathered during the callback.
    OnClear();
}

void CKaerStream::BuildAudioFrame(FrameInfo& frame)
{
    frame.encodetype = kEncodeG711A;
    frame.frameseq = m_helper.NextAudioFrameSeq();
    frame.samplespersec = kNarrowbandRate;
    frame.bitspersample = 8;
    frame.channels = 1;
}

void CKaerStream::BuildVideoFrame(FrameInfo& frame)
{
    frame.encodetype = kEncodeH264;
    frame.deinterlace = kDeinterlaceUnknown;
    m_h264Parser.Parse(frame.Body(), frame);
    frame.frameseq = m_helper.NextVideoFrameSeq();
    m_helper.FillFrameInfo(frame);
    // Counted before the rate is read, so the picture that completes a second already carries the
    // new rate.
    CountTicks(m_gathered->tick);
    frame.rate = m_nRate;
}

/// The rate is the number of pictures in which the ticks last added up to a second.
void CKaerStream::CountTicks(int tick)
{
    if (m_lastTick) {
        // Ticks restart every second: from 98 to 2 is 2 - 98 + 100 = 4. The first picture only
        // sets the starting point.
        m_nTickSum += tick - *m_lastTick + (tick < *m_lastTick ? kTicksPerSecond : 0);
        ++m_nTickFrames;
    }
    m_lastTick = tick;
    // With steps of 4 the sum reaches 100 after 25 pictures, so the rate is 25. Any excess over
    // 100 is dropped.
    if (m_nTickSum >= kTicksPerSecond) {
        m_nRate = static_cast<int>(m_nTickFrames);
        m_nTickSum = m_nTickFrames = 0;
    }
}

} // namespace Tovra::Vexil
