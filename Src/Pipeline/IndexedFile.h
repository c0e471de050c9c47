#pragma once

#include "Pipeline/FileAnalzyer.h"
#include "Pipeline/FileBlocks.h"
#include "Pipeline/IndexList.h"
#include "Tools/Mutex.h"

#include <atomic>
#include <thread>

namespace Tovra::Vexil {

constexpr uint32_t kProgressDone = 100;

/// What every file analyzer has: the index, the progress, the stop flag, and a second handle on the file for reading
/// frames by index. A format adds its walk and, where a frame is more than a slice of the file, LoadFrame.
class CIndexedFile : public IFileAnalzyer {
public:
    /// A format whose frames cannot be found from inside the file gives none for a slice.
    int ParseSlice(const FilePtr&, IIndexCallBack&, int64_t, int64_t) override { return kOk; }
    int GetProcess(uint32_t& progress) const override;
    /// The bytes live until the next read by index on the same side: the parsing thread, or any other. A failure
    /// leaves the record without bytes.
    int GetFrameByIndex(IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext) override;
    void Stop() override { m_bStop = true; }
    int GetOneIndex(int n, IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext) override;
    int GetIndexCount(int mask, int& count) const override;
    int GetAllIndex(int mask, IndexInfo* indexes, FrameInfo* frames, int n, int& count) const override;

protected:
    /// The first step of every parse: opens the second handle, and says whether that worked.
    bool BeginParse(const FilePtr& file);
    bool IsStopped() const { return m_bStop; }
    /// Stays below 100 however far `done` is.
    void SetProgress(int64_t done, int64_t total);
    void SetProcess(uint32_t percent) { m_nProcess = percent; }

    /// A walk goes on after a failure that costs only some frames, and reports it at the end. True for kOk.
    bool NoteResult(int result)
    {
        if (result != kOk)
            m_nResult = result;
        return result == kOk;
    }
    /// The last failure that was noted.
    int NotedResult() const { return m_nResult; }

    /// The stored records of entry `n`.
    virtual int FindEntry(int64_t n, IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext) const;
    /// Gives the stored record `frame` its bytes, which it puts into `copies`. Runs under `m_readMutex` and may run
    /// during the parse: it must not touch what the walk uses. By default the frame is `framedatalen` bytes at
    /// `fileoffset` with the body at `bodyoffset`.
    virtual int LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies);

    /// Fills `bytes` from `offset` through the second handle; kErrFileRead when they are not all there.
    [[nodiscard]] int ReadAt(int64_t offset, std::span<uint8_t> bytes);
    /// Points `framedata` at a copy of the `framedatalen` bytes at `fileoffset`.
    [[nodiscard]] int ReadFrameData(const IndexInfo& index, FrameInfo& frame, CBlockList& copies);

    CIndexList m_indexList;
    /// Guards the second handle and whatever a format's LoadFrame shares with its walk. Never held during a callback.
    mutable CVXMutex m_readMutex;

private:
    std::atomic<bool> m_bStop{false};
    std::atomic<uint32_t> m_nProcess{0};
    int m_nResult = kOk;
    FilePtr m_readFile;
    std::thread::id m_parseThread;
    CBlockList m_frameCopies;
    CBlockList m_callbackCopies;
};

} // namespace Tovra::Vexil
