/*
 * Finds out whether the input is HB, KXPT or New and then leaves it to the analyzer of that
 * sub-format. Until m_inner exists, Sniff scans from head to head: TakeAudio queues audio that
 * lies ahead of any undecided head, and SniffHead collects evidence until it can create m_inner.
 * The scan state holds absolute offsets, which stay true when the view is consumed, while the
 * queue holds positions in the view of one call.
 */
#include "StreamAnalzyer/Native/KXOldStream.h"

#include "AVTool/KxAudio.h"
#include "Pipeline/InnerStream.h"
#include "Pipeline/ScanLoop.h"
#include "StreamAnalzyer/Native/HBStream.h"
#include "StreamAnalzyer/Native/KXPTStream.h"
#include "StreamAnalzyer/Native/NewStream.h"
#include "Tools/ByteSearch.h"
#include "Tools/Log.h"

namespace Tovra::Vexil {
namespace {

constexpr int kBlockHeadsForHB = 6;
constexpr size_t kMaxKxptEnds = 16;
constexpr int kMaxUndecidedBytes = 4 * 1024 * 1024;
/// Audio waits behind a data frame too, so a stream without video must not wait for long.
constexpr int kMaxBytesBeforeVideo = 16 * 1024;

bool IsHead(uint32_t word)
{
    return word == kKxAudioHead || word == kKxptHead || word == kHbBlockHead || word == kNewDataHead ||
           IsNewVideoHead(word);
}

size_t FindHead(ByteSpan bytes)
{
    return FindWordIf(bytes, IsHead);
}

} // namespace

int CKXOldStream::ParseData(CLogicData& view, IFrameCallBack& sink)
{
    // A commit leaves the view unconsumed, so the new analyzer starts on the same input within
    // this call. The result of Sniff counts only while there is none.
    const int result = m_inner ? kOk : Sniff(view, sink, false);
    return m_inner ? m_inner->ParseData(view, sink) : result;
}

int CKXOldStream::FlushBuffer(CLogicData& view, IFrameCallBack& sink)
{
    const int result = m_inner ? kOk : Sniff(view, sink, true);
    return m_inner ? m_inner->FlushBuffer(view, sink) : result;
}

void CKXOldStream::OnClear()
{
    // A sub-format once settled outlasts a clear; only the evidence for an open decision is
    // dropped.
    m_sniffing = {};
    if (m_inner)
        m_inner->OnClear();
}

/// Either commits and consumes nothing, or delivers the audio ahead of the first undecided head.
int CKXOldStream::Sniff(CLogicData& view, IFrameCallBack& sink, bool atEnd)
{
    const int64_t base = view.GetBaseOffset();
    const int64_t end = base + view.GetSize();
    m_queue.clear();
    Scan(view, atEnd);
    if (!m_inner && atEnd)
        CommitAtEnd(end);

    // Suppose data heads alone begin at 1000 and the input ends at 20000: the 19000 bytes held
    // exceed 16384. The second scan starts at 1000 again, passes over the heads that the first one
    // had reached, and queues the audio between them.
    if (const auto kept = m_sniffing.undecided; !m_inner && kept && (atEnd || end - *kept > MaxUndecidedBytes())) {
        VX_LOG(kLogWarning, "heads of no known kind, dropped\n");
        m_sniffing = {.scanOffset = *kept, .undecided = {}, .abandonedEnd = m_sniffing.scanOffset, .kxptEnds = {}};
        Scan(view, atEnd);
    }

    if (!m_inner) {
        DeliverQueue(view, sink);
        // Bytes from the first undecided head on stay in the view, because the analyzer chosen
        // later has to read them itself.
        return view.Consume(static_cast<int>(m_sniffing.undecided.value_or(m_sniffing.scanOffset) - base));
    }
    // Counts the audio of earlier calls, whose bytes are gone from the view. Audio queued in this
    // call is not included, since the analyzer will meet it again.
    m_inner->SkipAudioFrames(m_audioCount);
    if (m_inner->Init() == kOk)
        return kOk;
    m_inner.reset();
    // The scan resumes behind this input, so the same heads do not lead to another attempt.
    m_sniffing = {.scanOffset = end, .undecided = {}, .kxptEnds = {}};
    return kErrOutOfMemory;
}

void CKXOldStream::Scan(CLogicData& view, bool atEnd)
{
    const int64_t base = view.GetBaseOffset();
    const int from = static_cast<int>(std::max<int64_t>(m_sniffing.scanOffset - base, 0));
    // Once a head has settled the sub-format, its analyzer takes over the view.
    const auto find = [&](int pos) { return m_inner ? std::nullopt : view.Find(pos, kWordSize, FindHead); };
    const auto take = [&](int pos) {
        const uint32_t word = view.GetBE32(pos).value_or(0);
        // Behind an undecided head audio is not queued, or it would come twice, once from here and
        // once from the later analyzer. SniffHead still gets its head, which can confirm a KXPT
        // length.
        return ScanStep{word == kKxAudioHead && !m_sniffing.undecided ? TakeAudio(view, pos, atEnd)
                                                                      : SniffHead(view, pos, word, atEnd)};
    };
    const ScanEnd end = RunScan(from, atEnd, find, take, NoPassOver);
    // The last bytes of the view may be the start of a head that the next input completes.
    m_sniffing.scanOffset = base + end.Resume(view.GetSize(), kWordSize - 1);
}

/// Queues the audio frame at `pos` and returns where the scan goes on; nothing when that needs more input.
std::optional<int> CKXOldStream::TakeAudio(CLogicData& view, int pos, bool atEnd)
{
    const ByteSpan header = view.GetSpan(pos, kKxAudioHeaderSize);
    if (header.empty())
        return std::nullopt;

    FrameInfo frame{};
    // Each header size gives another length, and the right one leads to a further head. Once one
    // has fitted, m_audioHeaderSize rules out the other for later frames.
    for (const uint32_t headerSize : {kKxAudioHeaderSize, kKxAudioLongHeaderSize}) {
        if (headerSize != m_audioHeaderSize.value_or(headerSize))
            continue;
        const int length = static_cast<int>(KxAudioFrameLength(header, headerSize));
        const auto next = view.GetBE32(pos + length);
        // At the end no head can follow, so a frame that lies wholly in the view is accepted
        // without one.
        const bool endsInput = atEnd && !next && view.HasRange(pos, length);
        // At the end, a length that reaches over another head is false; without one the frame is merely cut off.
        if (!next && !endsInput && !(atEnd && view.Find(pos + kWordSize, kWordSize, FindHead)))
            return std::nullopt;
        if (!endsInput && !IsHead(next.value_or(0)))
            continue;

        m_audioHeaderSize = headerSize;
        DescribeKxAudioFrame(view.GetSpan(pos, length), headerSize, frame);
        break;
    }

    // Neither size fitted: the frame is reported with its head word alone as data, and the scan
    // goes on right behind that word.
    if (!frame.framedata) {
        DescribeKxAudioFrame(header, kKxAudioHeaderSize, frame);
        frame.framedatalen = kWordSize;
        frame.valid = kStatusBadLength;
    }
    frame.streamtype = m_audioHeaderSize == kKxAudioLongHeaderSize ? kStreamHB : kStreamNew;
    m_queue.push_back({frame, pos});
    return pos + static_cast<int>(frame.framedatalen);
}

/// Commits if the head at `pos` settles the sub-format. Returns like TakeAudio.
std::optional<int> CKXOldStream::SniffHead(CLogicData& view, int pos, uint32_t head, bool atEnd)
{
    const int64_t offset = view.GetBaseOffset() + pos;
    const int next = pos + kWordSize;
    // Returned where a word cannot be read yet: nothing makes the scan wait, but at the end of the
    // input it steps past the head instead.
    const auto unread = atEnd ? std::optional(next) : std::nullopt;
    if (offset < m_sniffing.abandonedEnd)
        return next;

    // Two heads at the right distance settle KXPT. A head at 1000 with a length of 500 foretells
    // an end at 1500 + kHeaderSize, and a KXPT or audio head exactly there confirms it.
    if (std::ranges::count(m_sniffing.kxptEnds, offset) != 0 && (head == kKxptHead || head == kKxAudioHead)) {
        m_inner = std::make_unique<CKXPTStream>();
    } else if (head == kKxptHead) {
        const auto length = view.GetLE32(next);
        if (!length)
            return unread;
        // Only the latest 16 ends are remembered; the oldest makes room.
        if (m_sniffing.kxptEnds.size() == kMaxKxptEnds)
            m_sniffing.kxptEnds.erase(m_sniffing.kxptEnds.begin());
        m_sniffing.kxptEnds.push_back(offset + CKXPTStream::kHeaderSize + *length);
        m_sniffing.undecided = m_sniffing.undecided.value_or(offset);
    } else if (head == kHbBlockHead) {
        m_sniffing.undecided = m_sniffing.undecided.value_or(offset);
        // A block head proves little by itself, so five leave the matter open and the sixth
        // commits. The count runs on across calls.
        if (++m_sniffing.blockHeads == kBlockHeadsForHB)
            m_inner = std::make_unique<CHBStream>();
    } else if (head == kNewDataHead) {
        // A data head settles nothing and does not count as video, but it holds back the input
        // from here on.
        m_sniffing.undecided = m_sniffing.undecided.value_or(offset);
    } else if (IsNewVideoHead(head)) {
        // The variants differ in where the payload begins. The first one with a payload mark
        // behind its header is chosen; if none has it, the head is passed over and not held as
        // undecided.
        for (const NewVariant& variant : kNewVariants) {
            const auto word = view.GetBE32(int64_t{pos} + variant.HeaderSize(head));
            if (!word)
                return unread;
            if (MarksNewPayload(*word)) {
                m_inner = std::make_unique<CNewStream>(variant);
                break;
            }
        }
    }
    return next;
}

int CKXOldStream::MaxUndecidedBytes() const
{
    const bool videoSeen = m_sniffing.blockHeads != 0 || !m_sniffing.kxptEnds.empty();
    return videoSeen ? kMaxUndecidedBytes : kMaxBytesBeforeVideo;
}

/// No further head will confirm the few that there are.
void CKXOldStream::CommitAtEnd(int64_t end)
{
    // An end that falls exactly on the end of the input is the stronger evidence, so it is tried
    // first. Failing that, a single block head is enough for HB.
    if (std::ranges::count(m_sniffing.kxptEnds, end) != 0)
        m_inner = std::make_unique<CKXPTStream>();
    else if (m_sniffing.blockHeads != 0)
        m_inner = std::make_unique<CHBStream>();
}

void CKXOldStream::DeliverQueue(CLogicData& view, IFrameCallBack& sink)
{
    for (auto& [frame, pos] : m_queue) {
        // The count runs on across calls, and Sniff later hands it to the analyzer that takes
        // over.
        frame.frameseq = static_cast<int>(++m_audioCount);
        view.SetFrameMarks(pos + BodyOffset(frame).value_or(0), pos);
        sink.OnFrame(frame, nullptr);
    }
}

} // namespace Tovra::Vexil
