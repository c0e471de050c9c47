#include "Pipeline/StreamParseBase.h"

#include "Pipeline/InnerStream.h"
#include "Records/ZeroRecord.h"
#include "Tools/ByteOrder.h"
#include "Tools/ByteSearch.h"

namespace Tovra::Vexil {
namespace {

/// Some formats look at the head that follows a frame before they accept it.
constexpr int kMaxWaitingBytes = kMaxFrameSize + 1024;

} // namespace

CStreamParseBase::CStreamParseBase(std::initializer_list<uint8_t> leadBytes)
{
    for (const uint8_t byte : leadBytes)
        m_isLeadByte[byte] = true;
    if (leadBytes.size() == 1)
        m_onlyLeadByte = *leadBytes.begin();
}

inline size_t CStreamParseBase::FindLeadByte(ByteSpan piece, size_t from) const
{
    const uint8_t* bytes = piece.data();
    if (m_onlyLeadByte && bytes[from] != *m_onlyLeadByte)
        return FindByte(piece, *m_onlyLeadByte, from);
    while (from < piece.size() && !m_isLeadByte[bytes[from]])
        ++from;
    return from;
}

template <class Test>
std::optional<int> CStreamParseBase::FindHeadWord(CLogicData& view, int from, Test test) const
{
    return view.Find(from, kHeadWordSize, [&](ByteSpan piece) {
        for (size_t i = FindLeadByte(piece, 0); i + kHeadWordSize <= piece.size(); i = FindLeadByte(piece, i + 1)) {
            if (test(LoadBE32(&piece[i])))
                return i;
        }
        return piece.size();
    });
}

int CStreamParseBase::ParseData(CLogicData& view, IFrameCallBack& sink)
{
    m_bFlushing = false;
    OnParseBegin();
    return Scan(view, sink);
}

int CStreamParseBase::FlushBuffer(CLogicData& view, IFrameCallBack& sink)
{
    m_bFlushing = true;
    return Scan(view, sink);
}

void CStreamParseBase::OnClear()
{
    m_awaitingEnd.reset();
    m_nSearched = 0;
}

int CStreamParseBase::Scan(CLogicData& view, IFrameCallBack& sink)
{
    m_pCallBack = &sink;
    m_deferredError = {};
    const auto find = [&](int from) -> std::optional<int> {
        // Behind a frame the next head most often begins at once.
        if (const uint8_t* word = view.GetData(from, kHeadWordSize);
            word && m_isLeadByte[word[0]] && IsFrameHead(LoadBE32(word)))
            return from;
        return FindHeadWord(view, from, [this](uint32_t window) { return IsFrameHead(window); });
    };
    const ScanEnd end = RunScan(
        0, m_bFlushing, find, [&](int head) { return TakeHead(view, head); },
        [this](int head) { return PassOver(head); });
    OnParseEnd();
    const int consumed = view.Consume(end.Resume(view.GetSize(), kHeadWordSize));
    return m_deferredError.Take(consumed);
}

// Small enough to be inlined into the scan, so that its step is not returned through memory.
ScanStep CStreamParseBase::TakeHead(CLogicData& view, int head)
{
    if (const int end = TakeFrame(view, head); end != kNeedsMoreInput)
        return {end};
    if (view.GetSize() - head <= kMaxWaitingBytes)
        return {};
    return {DropEndlessFrame(head), false};
}

int CStreamParseBase::DropEndlessFrame(int head)
{
    VX_LOG_ENDLESS_FRAME();
    return PassOver(head);
}

/// Delivers the frame at `pos` and returns where the scan goes on, or kNeedsMoreInput.
int CStreamParseBase::TakeFrame(CLogicData& view, int pos)
{
    if (m_awaitingEnd) {
        Records records = *m_awaitingEnd;
        return SettleLength(view, pos, records) ? Deliver(view, pos, records) : kNeedsMoreInput;
    }

    Records records;
    ZeroRecord(records);
    const FrameOutcome outcome = Build(view, pos, records);
    switch (outcome.GetKind()) {
    case FrameOutcome::Kind::NeedsInput:
        return kNeedsMoreInput;
    case FrameOutcome::Kind::Skip:
        CStreamParseBase::OnClear();
        return pos + std::clamp(outcome.Size(), kHeadWordSize, view.GetSize() - pos);
    case FrameOutcome::Kind::NotAHead:
        CStreamParseBase::OnClear();
        return pos + outcome.Size();
    default:
        if (outcome.RunsToNextHead() && !SettleLength(view, pos, records))
            return kNeedsMoreInput;
        return Deliver(view, pos, records);
    }
}

FrameOutcome CStreamParseBase::Build(CLogicData& view, int pos, Records& records)
{
    auto& [frame, ext] = records;
    const FrameOutcome outcome = BuildFrame(view, pos, frame, ext);
    if (outcome.GetKind() != FrameOutcome::Kind::Frame || frame.valid != kStatusOk)
        return outcome;
    return CheckFrameEnd(view, pos, frame, ext);
}

/// Ends a built frame at `pos` that runs to the next head; false, keeping it, while that head has not come.
bool CStreamParseBase::SettleLength(CLogicData& view, int pos, Records& records)
{
    FrameInfo& frame = records.frame;
    if (!SearchNextFrameHead(view, pos, frame)) {
        m_awaitingEnd = records;
        return false;
    }
    frame.SetData(view.GetSpan(pos, frame.framedatalen));
    const ByteSpan rest = frame.Data().subspan(std::min(GetDamagedBodyOffset(frame), +frame.framedatalen));
    frame.SetBody(rest.first(std::min<size_t>(frame.framebodylen, rest.size())));
    return true;
}

/// Returns the end of the built frame at `pos`, once it is delivered.
inline int CStreamParseBase::Deliver(CLogicData& view, int pos, Records& records)
{
    auto& [frame, ext] = records;
    CStreamParseBase::OnClear();

    const int end = pos + std::clamp(static_cast<int>(frame.framedatalen), kHeadWordSize, view.GetSize() - pos);
    view.SetFrameMarks(pos + BodyOffset(frame).value_or(0), pos);
    // The scan reads the head right behind the frame as soon as the frame is out. The payload in between was stepped
    // over, so that head is seldom in the cache yet: it is fetched while the frame is indexed and handed on.
    const ByteSpan bytes = frame.Data();
    __builtin_prefetch(bytes.data() + bytes.size());
    DeliverFrame(frame, &ext);
    return end;
}

/// Gives up the frame at `pos` and returns where the search for a head goes on.
int CStreamParseBase::PassOver(int pos)
{
    const int next = pos + std::max(m_nSearched, 1);
    CStreamParseBase::OnClear();
    return next;
}

void CStreamParseBase::SetFrameLength(int frameStart, uint32_t /*window*/, int nextHead, FrameInfo& frame)
{
    frame.framedatalen = nextHead - frameStart;
}

bool CStreamParseBase::SearchNextFrameHead(CLogicData& view, int frameStart, FrameInfo& frame)
{
    if (const auto next = FindNextHead(view, frameStart, kHeadWordSize)) {
        SetFrameLength(frameStart, view.GetBE32(*next).value_or(0), *next, frame);
        return true;
    }
    if (m_bFlushing)
        frame.framedatalen = view.GetSize() - frameStart;
    return m_bFlushing;
}

std::optional<int> CStreamParseBase::FindNextHead(CLogicData& view, int frameStart, int skip)
{
    const auto next = FindHeadWord(view, frameStart + std::max(skip, m_nSearched),
                                   [this](uint32_t window) { return IsNextFrameHead(window); });
    m_nSearched = next.value_or(view.GetSize() - kHeadWordSize + 1) - frameStart;
    return next;
}

} // namespace Tovra::Vexil
