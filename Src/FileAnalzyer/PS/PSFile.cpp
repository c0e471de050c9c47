#include "FileAnalzyer/PS/PSFile.h"

namespace Tovra::Vexil {
namespace {

size_t LengthOf(const VX_POSRANGE& range)
{
    return static_cast<size_t>(range.end - range.start + 1);
}

/// Takes the ranges that follow each other without a gap off the front of `ranges`, and gives them as one.
VX_POSRANGE TakeRun(PosRanges& ranges)
{
    VX_POSRANGE run = ranges.front();
    for (ranges = ranges.subspan(1); !ranges.empty() && ranges.front().start == run.end + 1; ranges = ranges.subspan(1))
        run.end = ranges.front().end;
    return run;
}

/// Joins the payloads of the packets in `data`, which is the bytes of `ranges`, from `lead` bytes into the first. Only
/// the last may hold more than `body` takes. False unless they fill `body` exactly.
bool ExtractFramePayload(ByteSpan data, PosRanges ranges, size_t lead, std::span<uint8_t> body)
{
    for (size_t n = 0; n < ranges.size(); ++n) {
        const VX_POSRANGE& range = ranges[n];
        const ByteSpan pes = data.first(LengthOf(range)).subspan(range.middle - range.start);
        data = data.subspan(LengthOf(range));
        if (pes.size() < kPESFixedHeaderSize)
            continue;
        ByteSpan payload = pes.subspan(std::min(PESHeaderLength(pes.first<kPESFixedHeaderSize>()), pes.size()));
        payload = payload.subspan(std::min(std::exchange(lead, 0), payload.size()));
        if (payload.size() > body.size() && n + 1 < ranges.size())
            return false;
        payload = payload.first(std::min(payload.size(), body.size()));
        std::ranges::copy(payload, body.begin());
        body = body.subspan(payload.size());
    }
    return body.empty();
}

} // namespace

int CPSFile::ParseFile(const FilePtr& file, IIndexCallBack& sink)
{
    return ParseSlice(file, sink, 0, kWholeFile);
}

int CPSFile::ParseSlice(const FilePtr& file, IIndexCallBack& sink, int64_t start, int64_t length)
{
    if (!BeginParse(file))
        return kErrFileOpen;
    m_pIndexCallBack = &sink;
    m_nSliceStart = start;
    m_nSliceLength = length;
    const int64_t available = file->GetFileSize() - std::max<int64_t>(start, 0);
    m_nProgressTotal = length == kWholeFile ? available : length;
    m_nSafeEnd = length >= available ? length : length - kMaxFrameSize;

    // What a failure or a stop leaves in the assembler need not be a whole frame.
    const int result = file->Seek(start, kSeekSet) ? FeedBlocks(*file) : kErrFileRead;
    if (result == kOk && !IsStopped())
        m_parser.Flush();
    NoteResult(m_parser.TakeResult());
    NoteResult(result);
    SetProcess(kProgressDone);
    return NotedResult();
}

/// Each block is read into the view behind the bytes that it keeps, so that these are neither copied nor read again.
int CPSFile::FeedBlocks(IFileManipulate& file)
{
    int walked = kOk;
    const auto goesOn = [&] { return walked == kOk && !m_bSliceEnded && !IsStopped(); };
    while (goesOn()) {
        const std::span<uint8_t> room = m_view.GetRoom(kFileBlockSize);
        if (room.empty())
            return kErrOutOfMemory;
        const int64_t count = file.Read(room.data(), static_cast<int64_t>(room.size()));
        if (count < 0)
            return kErrFileRead;
        m_view.Append(static_cast<size_t>(count));
        if (count == 0)
            break;
        walked = WalkPacks(false);
    }
    return goesOn() ? WalkPacks(true) : walked;
}

int CPSFile::WalkPacks(bool atEnd)
{
    const int64_t base = m_view.GetBaseOffset();
    while (const auto pack = m_scanner.NextPack(m_view, atEnd))
        TakePack(*pack, pack->end == base + m_view.GetSize());
    if (atEnd)
        ParseWaitingPacks();
    m_parser.LeaveView();

    const int64_t keepFrom = m_waiting.empty() ? m_scanner.FirstUnfinished() : m_waiting.front().start;
    m_bSliceEnded |= keepFrom > m_nSliceLength;
    return m_view.Consume(static_cast<int>(KeptFrameStart(keepFrom) - base));
}

/// The packets of the video frame being collected stay in the view for its data, unless they reach too far back.
int64_t CPSFile::KeptFrameStart(int64_t keepFrom) const
{
    const int64_t frameStart = m_parser.PendingVideoStart().value_or(keepFrom);
    const int64_t oldest = std::max(m_view.GetBaseOffset(), keepFrom - int64_t{kMaxFrameSize});
    return frameStart >= oldest ? std::min(frameStart, keepFrom) : keepFrom;
}

void CPSFile::TakePack(const PSPack& pack, bool isLast)
{
    if (pack.hasHeader && (!m_nSpanOrigin || isLast || IsLastHeaderOfBlock(pack))) {
        ParseWaitingPacks();
        m_nSpanOrigin = m_nSpanOrigin ? pack.start : 0;
        m_parser.StartNextRangeAt(pack.start);
    }
    m_bSliceEnded |= pack.end - 1 > m_nSliceLength;
    m_waiting.push_back(pack);
    if (pack.end <= m_nSafeEnd)
        ParseWaitingPacks();
}

/// The blocks are counted from the span's origin.
bool CPSFile::IsLastHeaderOfBlock(const PSPack& pack) const
{
    const auto blockOf = [this](int64_t code) {
        return (code + int64_t{kPESCodeSize} - 1 - *m_nSpanOrigin) / kSpanBlockSize;
    };
    return blockOf(pack.start) != blockOf(pack.end);
}

void CPSFile::ParseWaitingPacks()
{
    for (const PSPack& pack : m_waiting) {
        if (m_bSliceEnded || IsStopped())
            break;
        SetProgress(pack.start, m_nProgressTotal);
        m_parser.ParsePack(m_view, pack);
    }
    m_waiting.clear();
}

void CPSFile::OnPSFrame(FrameInfo& frame, PosRanges ranges, size_t lead)
{
    // The index takes no lone field.
    if (frame.valid == kStatusOk) {
        IndexInfo index{};
        int result = GatherFrameData(frame, ranges);
        if (result == kOk)
            result = AddEntry(index, frame, ranges, lead);
        if (result == kOk)
            m_pIndexCallBack->OnIndex(index, frame, nullptr);
        NoteResult(result);
    }
    m_parser.ReleaseFrames();
}

/// The packets are still in the view, unless the frame reaches further back than the view keeps.
int CPSFile::GatherFrameData(FrameInfo& frame, PosRanges ranges)
{
    m_frameData.Reset();
    while (!ranges.empty()) {
        const VX_POSRANGE run = TakeRun(ranges);
        const size_t length = LengthOf(run);
        const ByteSpan inView = m_view.GetSpan(run.start - m_view.GetBaseOffset(), static_cast<int64_t>(length));
        if (!inView.empty() && ranges.empty() && m_frameData.IsEmpty()) {
            frame.SetData(inView);
            return kOk;
        }
        if (m_frameData.Resize(m_frameData.GetLength() + length) != kOk)
            return kErrOutOfMemory;
        const std::span<uint8_t> place = m_frameData.WritableBytes().last(length);
        if (!inView.empty())
            std::ranges::copy(inView, place.begin());
        else if (const int result = ReadAt(m_nSliceStart + run.start, place); result != kOk)
            return result;
    }
    frame.SetData(m_frameData.Bytes());
    return kOk;
}

int CPSFile::AddEntry(IndexInfo& index, const FrameInfo& frame, PosRanges ranges, size_t lead)
{
    const CVXAutoMutexLock lock(m_readMutex);
    for (const VX_POSRANGE& range : ranges)
        m_ranges.push_back({m_nSliceStart + range.start, m_nSliceStart + range.middle, m_nSliceStart + range.end});
    m_rangeBounds.push_back(m_ranges.size());
    // A payload is far shorter than 4 GiB.
    m_leads.push_back(static_cast<uint32_t>(lead));
    const int result = m_indexList.AddIndex(index, frame, nullptr);
    if (result != kOk) {
        m_rangeBounds.pop_back();
        m_leads.pop_back();
        m_ranges.resize(m_rangeBounds.back());
    }
    return result;
}

int CPSFile::LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies)
{
    const PosRanges ranges(m_ranges.data() + m_rangeBounds[index.fileindex],
                           m_ranges.data() + m_rangeBounds[index.fileindex + 1]);
    uint8_t* const data = copies.Add(size_t{frame.framedatalen} + frame.framebodylen);
    if (!data)
        return kErrOutOfMemory;

    uint8_t* next = data;
    for (PosRanges rest = ranges; !rest.empty();) {
        const VX_POSRANGE run = TakeRun(rest);
        if (const int result = ReadAt(run.start, {next, LengthOf(run)}); result != kOk)
            return result;
        next += LengthOf(run);
    }
    frame.framedata = data;
    frame.framebody = next;
    // Another length than the walk found means that the file has changed since.
    return ExtractFramePayload(frame.Data(), ranges, m_leads[index.fileindex], {next, frame.framebodylen})
               ? kOk
               : kErrFileRead;
}

} // namespace Tovra::Vexil
