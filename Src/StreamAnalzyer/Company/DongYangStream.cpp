#include "StreamAnalzyer/Company/DongYangStream.h"

#include "ESParse/StartCode.h"
#include "Pipeline/ScanLoop.h"
#include "Tools/ByteOrder.h"
#include "Tools/Log.h"

namespace Tovra::Vexil {
namespace {

constexpr int kPrefixSize = 4;
constexpr int kCodeSize = kStartCodeSize;
/// The prefix, and the first zero of a four-byte start code.
constexpr int kMaxBytesBeforeCode = kPrefixSize + 1;
/// Counted back from 00 00 01: this byte is 0 before a four-byte start code and only there.
constexpr int kShortCodeMarkDistance = 2;
/// The start code and the NAL header.
constexpr int kUnitHeadSize = kCodeSize + 1;
/// No NAL unit goes on with this many zeros.
constexpr int kForbiddenZeros = 3;

std::optional<int> FindCode(CLogicData& view, int from)
{
    return view.Find(from, kCodeSize, [](ByteSpan piece) { return FindStartCode(piece); });
}

/// Whether the unit with its 00 00 01 at `code` runs over the next unit when it ends at `end`.
bool Overruns(CLogicData& view, int code, int end)
{
    const ByteSpan behind = view.GetSpan(end, kMaxBytesBeforeCode + kCodeSize);
    if (behind.empty() || FindStartCode(behind, kPrefixSize) < behind.size())
        return false;
    return FindCode(view, code + kCodeSize).value_or(end) < end;
}

void DeliverDamage(ByteSpan bytes, IFrameCallBack& sink)
{
    FrameInfo frame{};
    frame.streamtype = kStreamDongYang;
    frame.valid = kStatusBadLength;
    frame.SetData(bytes);
    frame.SetBody(bytes.first(0));
    sink.OnFrame(frame, nullptr);
}

} // namespace

int CDongYangStream::ParseData(CLogicData& view, IFrameCallBack& sink)
{
    m_gatherer.FreeDelivered();
    return Scan(view, sink, false);
}

int CDongYangStream::FlushBuffer(CLogicData& view, IFrameCallBack& sink)
{
    return Scan(view, sink, true);
}

void CDongYangStream::OnClear()
{
    m_gatherer.Reset();
    m_nCurParseIndex = 0;
}

int CDongYangStream::Scan(CLogicData& view, IFrameCallBack& sink, bool flushing)
{
    m_deferredError = {};
    const ScanEnd end = RunScan(
        m_nCurParseIndex, flushing, [&](int from) { return FindCode(view, from); },
        [&](int code) { return ScanStep{TakeUnit(view, code, sink, flushing)}; },
        [](int code) { return code + kCodeSize; });
    if (flushing && m_gatherer.HasPicture())
        m_deferredError.Note(m_gatherer.Deliver(sink));

    const int resume = end.Resume(view.GetSize(), kCodeSize - 1);
    m_nCurParseIndex = std::min(resume, kMaxBytesBeforeCode);
    m_deferredError.Note(view.Consume(resume - m_nCurParseIndex));
    return m_deferredError.Take();
}

/// Gathers the unit with its 00 00 01 at `code`, and returns where the search goes on; nothing when it needs more
/// input.
std::optional<int> CDongYangStream::TakeUnit(CLogicData& view, int code, IFrameCallBack& sink, bool flushing)
{
    const int headEnd = code + kUnitHeadSize;
    const uint8_t* rest = view.GetData(headEnd, kForbiddenZeros);
    if (!rest && (!flushing || headEnd > view.GetSize()))
        return std::nullopt;
    if (rest && LoadLE24(rest) == 0)
        return code + kCodeSize;

    const int start = view.GetByte(code - kShortCodeMarkDistance) != 0 ? code : code - 1;
    const int prefix = start - kPrefixSize;
    if (prefix < 0) {
        VX_LOG(kLogError, "Header is not enough! MAYBE lost data or it's not DONGYANG stream!\n");
        return code + kCodeSize;
    }

    const int end = start + LoadLE16(view.GetData(prefix, kPrefixSize));
    if (end > view.GetSize())
        return std::nullopt;
    if (end < headEnd || Overruns(view, code, end)) {
        DeliverDamage(view.GetSpan(prefix, headEnd - prefix), sink);
        return code + kCodeSize;
    }

    const ByteSpan unit = view.GetSpan(start, end - start);
    if (m_gatherer.IsEndedBy(unit))
        m_deferredError.Note(m_gatherer.Deliver(sink));
    m_deferredError.Note(m_gatherer.Append(unit));
    return end;
}

} // namespace Tovra::Vexil
