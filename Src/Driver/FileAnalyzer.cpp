/*
 * Takes a file through the states Closed, Open, Parsing and Parsed. Open joins the previous worker
 * and opens the file, Start detects the type if need be, creates the analyzer and launches the
 * worker, and Run parses, closes the file and sends a final callback. The mutex guards the state,
 * but is released wherever a thread is joined or a callback runs, because both the worker's end
 * and the callbacks' own calls need it.
 */
#include "Driver/FileAnalyzer.h"

#include "Driver/FormatDetector.h"
#include "Driver/FormatTable.h"
#include "Pipeline/IndexedFile.h"
#include "Records/PublicFrame.h"

namespace Tovra::Vexil {
namespace {

/// Reads on until the format is known or the file ends. Each block is read into the view behind the bytes that it
/// keeps, so that no block buffer is needed and nothing is copied.
int DetectFileType(IFileManipulate& file, int& type)
{
    CFormatDetector detector;
    CLogicData view;
    int result = kOk;
    while (type == kStreamUnknown) {
        const std::span<uint8_t> room = view.GetRoom(kFileBlockSize);
        // No room left in the view ends the search like the end of the file, without an error.
        if (room.empty())
            break;
        const int64_t count = file.Read(room.data(), static_cast<int64_t>(room.size()));
        // A failed read gives a negative count, which would become a huge size if it were not
        // raised to 0 first.
        view.Append(static_cast<size_t>(std::max<int64_t>(count, 0)));
        if (count <= 0) {
            result = count < 0 ? kErrFileRead : kOk;
            break;
        }
        type = detector.Detect(view);
    }
    // Also reached after a read error, so the bytes that did arrive still get a verdict.
    if (type == kStreamUnknown)
        type = detector.DetectAtEnd(view);
    return result;
}

} // namespace

void CFileAnalyzer::SetRange(int64_t start, int64_t length)
{
    // A negative argument leaves an earlier range in force rather than clearing it.
    if (start >= 0 && length >= 0)
        m_slice = Range{start, length};
}

int CFileAnalyzer::OpenAndStart(int streamType, const char* path, VX_FRAME_CALLBACK onFrame,
                                VX_FILEINFO_CALLBACK onFileInfo, void* user)
{
    const int result = Open(streamType, path);
    return result == kOk ? Start(onFrame, onFileInfo, user) : result;
}

int CFileAnalyzer::Open(int streamType, const char* path)
{
    {
        const CVXAutoMutexLock lock(m_mutex);
        // A callback runs on the worker thread, which could not join itself below.
        if (m_state == State::Parsing || IsCurrentThread())
            return kErrCreateThread;
    }
    CVXThread::Stop(); // The last parse may still be in its final callback.

    const CVXAutoMutexLock lock(m_mutex);
    // An exception while opening gives a null file, which ends as kErrFileOpen like a file that
    // does not open.
    m_file = NoThrow([path] { return CreateFileManipulate(path, kOpenRead); }, FilePtr());
    m_pAnalyzer.reset();
    m_nStreamType = streamType;
    m_state = m_file && m_file->IsOpen() ? State::Open : State::Closed;
    return m_error.Record(m_state == State::Open ? kOk : kErrFileOpen);
}

int CFileAnalyzer::Start(VX_FRAME_CALLBACK onFrame, VX_FILEINFO_CALLBACK onFileInfo, void* user)
{
    const CVXAutoMutexLock lock(m_mutex);
    // Parsed is refused too, since Run has closed the file by then. Closed gets past this test and
    // fails in CreateAnalyzer.
    if (m_state == State::Parsing || m_state == State::Parsed || IsCurrentThread())
        return kErrCreateThread;
    if (const int result = NoThrow([this] { return CreateAnalyzer(); }); result != kOk)
        return m_error.Record(result);

    m_pFrameCallBack = onFrame;
    m_pFileInfoCallBack = onFileInfo;
    m_pUser = user;
    if (!CVXThread::Start())
        return m_error.Record(kErrCreateThread);
    // Set after the launch but still under the lock, which Run must take before it looks at the
    // state; even a very short parse therefore finds Parsing and moves on to Parsed. A failed
    // launch leaves the state Open, so Start can be tried again.
    m_state = State::Parsing;
    return kOk;
}

int CFileAnalyzer::CreateAnalyzer()
{
    // While Close waits for the worker, the analyzer is still the worker's.
    if (m_state != State::Open)
        return kErrFileUnsupported;
    // Start already holds the mutex here and GetFileStreamType takes it again, so the mutex must
    // let its owner lock it twice.
    m_pAnalyzer = CreateFileAnalyzer(GetFileStreamType());
    if (!m_pAnalyzer)
        return kErrFileUnsupported;
    m_pAnalyzer->SetEncryptKey(m_nKeyType, m_key.Bytes());
    return kOk;
}

int CFileAnalyzer::GetFileStreamType()
{
    const CVXAutoMutexLock lock(m_mutex);
    if (m_nStreamType == kStreamUnknown && m_state == State::Open)
        m_error.Record(DetectType());
    return m_nStreamType;
}

int CFileAnalyzer::DetectType()
{
    int type = kStreamUnknown;
    const int result = NoThrow([&] { return DetectFileType(*m_file, type); });
    // Detection has moved the read position, and the parse must begin at the first byte. If the
    // file cannot be rewound, the type found is dropped.
    if (!m_file->Seek(0, kSeekSet))
        return kErrFileRead;
    m_nStreamType = type;
    // A type that was found counts even if a later read failed.
    if (type != kStreamUnknown)
        return kOk;
    return result == kErrFileRead ? result : kErrUnknownFormat;
}

int CFileAnalyzer::SetEncryptKey(int keyType, const uint8_t* key, int length)
{
    if ((keyType != kEncryptAES && keyType != kEncryptAES256) || length < 0 || (!key && length != 0))
        return kErrBadParameter;

    const CVXAutoMutexLock lock(m_mutex);
    // The key type changes only once the key is stored, so the two stay a matching pair.
    const int result = m_key.SetData(ByteSpan(key, length));
    if (result == kOk)
        m_nKeyType = keyType;
    return result;
}

int CFileAnalyzer::Close()
{
    if (IsCurrentThread())
        return kErrCloseThread;
    {
        const CVXAutoMutexLock lock(m_mutex);
        // Set before the join: from here Start fails in CreateAnalyzer, and Run, which only turns
        // Parsing into Parsed, leaves Closed standing.
        m_state = State::Closed;
        if (m_pAnalyzer)
            m_pAnalyzer->Stop();
    }
    CVXThread::Stop(); // Not under the lock, which the callbacks' own calls take.

    const CVXAutoMutexLock lock(m_mutex);
    // Another thread may have opened the next file meanwhile.
    if (m_state == State::Closed) {
        m_file.reset();
        m_pAnalyzer.reset();
    }
    return kOk;
}

void CFileAnalyzer::Run()
{
    const int result = NoThrow([this] { return Parse(); });
    // Done before the final callback, so that the caller no longer finds the file in use when told
    // of the end.
    m_file->Close();
    {
        // A caller that waits for the final callback may ask for the result, or open the next file, at once.
        const CVXAutoMutexLock lock(m_mutex);
        // Set and not Record, so that a successful parse clears an earlier failure.
        m_error.Set(result);
        if (m_state == State::Parsing)
            m_state = State::Parsed;
    }
    // Null frame and index with kProgressDone mark the end. This comes after failed and stopped
    // parses too, and the callback's answer is ignored.
    if (m_pFrameCallBack)
        m_pFrameCallBack(this, nullptr, nullptr, kProgressDone, m_pUser);
}

int CFileAnalyzer::Parse()
{
    if (!m_slice)
        return m_pAnalyzer->ParseFile(m_file, *this);
    // A range of length 0, as from SetRange(100, 0), succeeds without calling the analyzer.
    return m_slice->length > 0 ? m_pAnalyzer->ParseSlice(m_file, *this, m_slice->start, m_slice->length) : kOk;
}

int CFileAnalyzer::OnIndex(const IndexInfo& index, const FrameInfo& frame, const ExtKXAVIFrameInfo* ext)
{
    if (!m_pFrameCallBack)
        return kOk;

    MakePublicFrame(frame, ext, m_publicFrame);
    // The callback gets a pointer it may write through; the copy keeps its changes away from the
    // analyzer's index.
    IndexInfo publicIndex = index;
    uint32_t progress = 0;
    m_pAnalyzer->GetProcess(progress);
    return m_pFrameCallBack(this, &m_publicFrame, &publicIndex, progress, m_pUser);
}

int CFileAnalyzer::OnFileInfo(const FileInfo& info)
{
    FileInfo publicInfo = info;
    return m_pFileInfoCallBack ? m_pFileInfoCallBack(this, &publicInfo, m_pUser) : 1;
}

// The returned share keeps the analyzer alive if Open or Close drops the member during a query,
// and the lock is held only for the copy, so a long query does not block other calls.
std::shared_ptr<IFileAnalzyer> CFileAnalyzer::Analyzer()
{
    const CVXAutoMutexLock lock(m_mutex);
    return m_pAnalyzer;
}

int CFileAnalyzer::GetProcess(uint32_t& progress)
{
    // However a parse ended, a caller that polls must see it end.
    const CVXAutoMutexLock lock(m_mutex);
    // Stands for every state but Parsing, even before the first Open.
    progress = kProgressDone;
    return m_state == State::Parsing ? m_pAnalyzer->GetProcess(progress) : kOk;
}

int CFileAnalyzer::GetOneIndex(int n, IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext)
{
    // Null until a Start has created an analyzer, and again after Open or Close. After a finished
    // parse it remains, so the index can still be queried.
    const auto analyzer = Analyzer();
    return analyzer ? NoThrow([&] { return analyzer->GetOneIndex(n, index, frame, ext); })
                    : m_error.Record(kErrBadParameter);
}

int CFileAnalyzer::GetIndexCount(int mask, int& count)
{
    const auto analyzer = Analyzer();
    return analyzer ? analyzer->GetIndexCount(mask, count) : m_error.Record(kErrBadParameter);
}

int CFileAnalyzer::GetAllIndex(int mask, IndexInfo* indexes, FrameInfo* frames, int n, int& count)
{
    const auto analyzer = Analyzer();
    return analyzer ? NoThrow([&] { return analyzer->GetAllIndex(mask, indexes, frames, n, count); })
                    : m_error.Record(kErrBadParameter);
}

int CFileAnalyzer::GetFrameByIndex(IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext)
{
    // Unlike in the other queries, a missing analyzer is not recorded as the last error here.
    const auto analyzer = Analyzer();
    return analyzer ? NoThrow([&] { return analyzer->GetFrameByIndex(index, frame, ext); }) : kErrBadParameter;
}

} // namespace Tovra::Vexil
