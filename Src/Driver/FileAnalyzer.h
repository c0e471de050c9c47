#pragma once

#include "Driver/Error.h"
#include "Pipeline/FileAnalzyer.h"
#include "Tools/ByteBuffer.h"
#include "Tools/Mutex.h"
#include "Tools/Thread.h"

#include <optional>

namespace Tovra::Vexil {

/// The driver of the file road: opens a file, finds its format, runs its analyzer on a worker thread and turns what
/// that finds into the caller's callbacks. Any thread may call it, the callbacks too. Nothing here throws.
class CFileAnalyzer : public IIndexCallBack, public CVXThread, public IGetError {
public:
    ~CFileAnalyzer() override { Close(); }

    /// Limits the parse to `length` bytes from `start`, unless either is negative.
    void SetRange(int64_t start, int64_t length);
    int OpenAndStart(int streamType, const char* path, VX_FRAME_CALLBACK onFrame, VX_FILEINFO_CALLBACK onFileInfo,
                     void* user);
    /// kErrCreateThread, with nothing changed, while a parse runs.
    int Open(int streamType, const char* path);
    /// Once for each Open: a second call gives kErrCreateThread and changes nothing.
    int Start(VX_FRAME_CALLBACK onFrame, VX_FILEINFO_CALLBACK onFileInfo, void* user);
    /// For the parses started after it.
    int SetEncryptKey(int keyType, const uint8_t* key, int length);
    /// Detects the type if that has not been done; kStreamUnknown when it fails.
    int GetFileStreamType();
    /// Stops the parse, waits for its last callback and releases file and index. From a callback, which cannot wait
    /// for itself, it does nothing and gives kErrCloseThread.
    int Close();

    int GetProcess(uint32_t& progress);
    int GetOneIndex(int n, IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext);
    int GetIndexCount(int mask, int& count);
    int GetAllIndex(int mask, IndexInfo* indexes, FrameInfo* frames, int n, int& count);
    int GetFrameByIndex(IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext);
    int GetLastError() const override { return m_error.Get(); }

private:
    enum class State { Closed, Open, Parsing, Parsed };

    struct Range {
        int64_t start;
        int64_t length;
    };

    void Run() override;
    int OnIndex(const IndexInfo& index, const FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;
    int OnFileInfo(const FileInfo& info) override;

    int DetectType();
    int CreateAnalyzer();
    int Parse();
    std::shared_ptr<IFileAnalzyer> Analyzer();

    CError m_error;
    /// What the frame callback receives, made again for each frame on the worker thread. One record serves them all,
    /// so that its reserved members need not be zeroed each time.
    VX_FRAME_INFO m_publicFrame{};

    /// Guards all that follows. The worker reads it without the lock: nothing is changed until it has been joined.
    CVXMutex m_mutex;
    State m_state = State::Closed;
    FilePtr m_file;
    int m_nStreamType = kStreamUnknown;
    std::optional<Range> m_slice;
    int m_nKeyType = -1;
    CByteBlock m_key;
    std::shared_ptr<IFileAnalzyer> m_pAnalyzer; ///< Shared with the queries that are running.
    VX_FRAME_CALLBACK m_pFrameCallBack = nullptr;
    VX_FILEINFO_CALLBACK m_pFileInfoCallBack = nullptr;
    void* m_pUser = nullptr;
};

} // namespace Tovra::Vexil
