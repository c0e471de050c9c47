#include "Pipeline/FileParseBase.h"

#include <cstddef>
#include <cstring>

namespace Tovra::Vexil {
namespace {

constexpr int64_t kProgressStep = 1024 * 1024;

} // namespace

int CFileParseBase::ParseFile(const FilePtr& file, IIndexCallBack& sink)
{
    if (const int result = Prepare(file, sink); result != kOk)
        return result;

    const int64_t fileSize = file->GetFileSize();
    const int result = FeedBlocks(*file, kWholeFile, fileSize);

    m_fileInfo.filelength = static_cast<uint32_t>(fileSize);
    m_fileInfo.fileduration = static_cast<uint32_t>(m_durationMs / kMsPerSecond);
    sink.OnFileInfo(m_fileInfo);
    SetProcess(kProgressDone);
    return result;
}

int CFileParseBase::ParseSlice(const FilePtr& file, IIndexCallBack& sink, int64_t start, int64_t length)
{
    if (const int result = Prepare(file, sink); result != kOk)
        return result;

    m_nSliceStart = start;
    const int result = file->Seek(start, kSeekSet) ? FeedBlocks(*file, length, length) : kErrFileRead;
    SetProcess(kProgressDone);
    return result;
}

int CFileParseBase::Prepare(const FilePtr& file, IIndexCallBack& sink)
{
    if (m_pStreamAnalyzer->Init() != kOk)
        return kErrOutOfMemory;
    m_pIndexCallBack = &sink;
    BeginParse(file);
    return kOk;
}

/// Feeds at most `limit` bytes and flushes; the progress is measured against `expected`.
int CFileParseBase::FeedBlocks(IFileManipulate& file, int64_t limit, int64_t expected)
{
    // Damage in one block is forgotten with the next, but a lack of memory has cost frames.
    int lastResult = kOk;
    int64_t done = 0;
    while (done < limit && !IsStopped()) {
        const int64_t count = FeedBlock(file, std::min<int64_t>(limit - done, kFileBlockSize), lastResult);
        if (count <= 0) {
            NoteResult(count < 0 ? lastResult : kOk);
            break;
        }
        NoteLackOfMemory(lastResult);
        done += count;
        SetProgress(done - done % kProgressStep, expected);
    }
    SetProgress(done, expected);
    NoteLackOfMemory(FlushAnalyzer(*m_pStreamAnalyzer, m_logicData, *this));
    return NotedResult() != kOk ? NotedResult() : lastResult;
}

/// Reads the next block behind the bytes that the view keeps, so that no frame across the end of a block is copied,
/// and parses it. The count read, or -1 when the block could not be had; `result` is that of the parse or the failure.
int64_t CFileParseBase::FeedBlock(IFileManipulate& file, int64_t size, int& result)
{
    std::span<uint8_t> room = m_logicData.GetRoom(size);
    const bool inView = !room.empty();
    // A block that the view refuses is still read, so that the walk moves on by it, and its frames are lost.
    if (!inView) {
        if (m_spareBlock.Reserve(size) != kOk) {
            result = kErrOutOfMemory;
            return -1;
        }
        room = {m_spareBlock.GetData(), static_cast<size_t>(size)};
    }

    const int64_t count = file.Read(room.data(), size);
    if (inView)
        m_logicData.Append(std::max<int64_t>(count, 0));
    if (count < 0)
        result = kErrFileRead;
    else if (count > 0)
        result = inView ? m_pStreamAnalyzer->ParseData(m_logicData, *this) : kErrOutOfMemory;
    return count;
}

void CFileParseBase::NoteLackOfMemory(int result)
{
    if (result == kErrOutOfMemory)
        NoteResult(result);
}

int CFileParseBase::OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext)
{
    UpdateFileInfo(frame);
    return ReportFrame(IndexAtMarks(), frame, ext);
}

IndexInfo CFileParseBase::IndexAt(CLogicData::FramePos pos) const
{
    // The two offsets are written with one store, as the index reads them with one load: a load that takes from two
    // stores waits for both to reach the cache, on every frame.
    using Offsets = int64_t __attribute__((vector_size(2 * sizeof(int64_t))));
    const Offsets offsets = Offsets{pos.nStreamStartPos, pos.nFrameStartPos} + m_nSliceStart;
    static_assert(offsetof(IndexInfo, fileoffset) == offsetof(IndexInfo, bodyoffset) + sizeof(int64_t));
    IndexInfo index{};
    std::memcpy(&index.bodyoffset, &offsets, sizeof(offsets));
    return index;
}

int CFileParseBase::ReportFrame(IndexInfo&& index, FrameInfo& frame, const ExtKXAVIFrameInfo* ext)
{
    if (const int result = m_indexList.AddIndex(index, frame, ext); result != kOk) {
        NoteLackOfMemory(result);
        return result;
    }
    // The entry keeps its encryption marks: the bytes in the file are still encrypted.
    MarkAsPlain(frame);
    return m_pIndexCallBack->OnIndex(index, frame, ext);
}

void CFileParseBase::UpdateFileInfo(const FrameInfo& frame)
{
    m_fileInfo.maxframesize = std::max(m_fileInfo.maxframesize, +frame.framedatalen);
    if (frame.valid != kStatusOk)
        return;

    ++m_fileInfo.framecount;
    if (frame.frametype == kFrameAudio)
        ++m_fileInfo.audiocount;
    if (frame.frametype != kFrameVideo)
        return;

    ++m_fileInfo.videocount;
    if (frame.framesubtype == kSubtypeI) {
        ++m_fileInfo.keyframecount;
        // Divided once for each key frame rather than for every frame.
        m_nFrameMs = frame.rate > 0 ? kMsPerSecond / frame.rate : 0;
    }
    m_durationMs += m_nFrameMs;
}

} // namespace Tovra::Vexil
