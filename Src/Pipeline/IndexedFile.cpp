/*
 * Hands out indexed frames, even while the parse still runs: records come from the index list,
 * bytes through a second file handle. GetFrameByIndex finds the record and has LoadFrame read and
 * slice its bytes. BeginParse has to come first, because ReadAt fails without the handle that it
 * opens.
 */
#include "Pipeline/IndexedFile.h"

#include <algorithm>

namespace Tovra::Vexil {

bool CIndexedFile::BeginParse(const FilePtr& file)
{
    // Opened before the lock is taken, so that readers do not wait for it.
    FilePtr readFile = CreateFileManipulate(file->GetFilePath(), kOpenRead);
    const CVXAutoMutexLock lock(m_readMutex);
    m_readFile = std::move(readFile);
    m_parseThread = std::this_thread::get_id();
    return m_readFile->IsOpen();
}

int CIndexedFile::GetProcess(uint32_t& progress) const
{
    progress = m_nProcess;
    return kOk;
}

void CIndexedFile::SetProgress(int64_t done, int64_t total)
{
    if (done <= 0 || total <= 0)
        return;
    // Of 1000 in total, 500 done gives 49.9, stored as 49; 1000 or more done is held at 99.
    const double percent = static_cast<double>(done - 1) * kProgressDone / static_cast<double>(total);
    m_nProcess = static_cast<uint32_t>(std::min<double>(percent, kProgressDone - 1));
}

int CIndexedFile::GetFrameByIndex(IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext)
{
    const CVXAutoMutexLock lock(m_readMutex);
    // A callback that reads on the parsing thread must not free bytes that another thread still
    // uses, hence two lists. ReadAt takes the mutex again below, so it has to be recursive.
    CBlockList& copies = std::this_thread::get_id() == m_parseThread ? m_callbackCopies : m_frameCopies;
    copies.FreeAll();

    int result = FindEntry(index.fileindex, index, frame, ext);
    if (result == kOk)
        result = LoadFrame(index, frame, copies);
    if (result != kOk) {
        frame.SetData({});
        frame.SetBody({});
    }
    return result;
}

int CIndexedFile::GetOneIndex(int n, IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext)
{
    // Sets `index.fileindex`, which GetFrameByIndex then looks up; a number that is not found
    // leaves earlier copies alive.
    const int result = FindEntry(n, index, frame, ext);
    return result == kOk ? GetFrameByIndex(index, frame, ext) : result;
}

int CIndexedFile::GetIndexCount(int mask, int& count) const
{
    return m_indexList.GetIndexCount(mask, count);
}

int CIndexedFile::GetAllIndex(int mask, IndexInfo* indexes, FrameInfo* frames, int n, int& count) const
{
    return m_indexList.GetAllIndex(mask, indexes, frames, n, count);
}

int CIndexedFile::FindEntry(int64_t n, IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext) const
{
    return m_indexList.GetIndex(n, index, frame, ext);
}

int CIndexedFile::LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies)
{
    if (const int result = ReadFrameData(index, frame, copies); result != kOk)
        return result;
    // With `fileoffset` 1000, `bodyoffset` 1040 and 500 bytes of data, 460 remain, and a longer
    // `framebodylen` is cut to that. A body offset before the frame counts as its start.
    const ByteSpan rest =
        frame.Data().subspan(std::clamp<int64_t>(index.bodyoffset - index.fileoffset, 0, frame.framedatalen));
    frame.SetBody(rest.first(std::min<size_t>(frame.framebodylen, rest.size())));
    return kOk;
}

int CIndexedFile::ReadAt(int64_t offset, std::span<uint8_t> bytes)
{
    const CVXAutoMutexLock lock(m_readMutex);
    const bool complete = m_readFile && m_readFile->Seek(offset, kSeekSet) &&
                          m_readFile->Read(bytes.data(), bytes.size()) == std::ssize(bytes);
    return complete ? kOk : kErrFileRead;
}

int CIndexedFile::ReadFrameData(const IndexInfo& index, FrameInfo& frame, CBlockList& copies)
{
    if (frame.framedatalen == 0)
        return kErrBadParameter;
    uint8_t* bytes = copies.Add(frame.framedatalen);
    if (!bytes)
        return kErrOutOfMemory;
    frame.framedata = bytes;
    return ReadAt(index.fileoffset, {bytes, frame.framedatalen});
}

} // namespace Tovra::Vexil
