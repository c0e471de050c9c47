#pragma once

#include "Records/IndexInfo.h"
#include "Tools/FileManipulate.h"

namespace Tovra::Vexil {

/// Receives what a file analyzer finds, on the thread that parses.
class IIndexCallBack {
public:
    virtual ~IIndexCallBack() = default;
    virtual int OnIndex(const IndexInfo& index, const FrameInfo& frame, const ExtKXAVIFrameInfo* ext) = 0;
    virtual int OnFileInfo(const FileInfo& info) = 0;
};

/// Turns one file into indexed frames. One of the two parses runs once, on the worker thread; the key is set before
/// it; everything else may be called from any thread at any time, the sink's calls included.
class IFileAnalzyer {
public:
    virtual ~IFileAnalzyer() = default;

    /// `file` is open, at its start, and the parse's alone.
    virtual int ParseFile(const FilePtr& file, IIndexCallBack& sink) = 0;
    /// `start` is not negative and `length` is positive; their sum may overflow.
    virtual int ParseSlice(const FilePtr& file, IIndexCallBack& sink, int64_t start, int64_t length) = 0;
    virtual int GetProcess(uint32_t& progress) const = 0;
    /// Reads the frame of entry `index.fileindex` again and completes `index`.
    virtual int GetFrameByIndex(IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext) = 0;
    /// Asks the parse to end soon, also when it has not begun yet.
    virtual void Stop() = 0;
    virtual int GetOneIndex(int n, IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext) = 0;
    virtual int GetIndexCount(int mask, int& count) const = 0;
    virtual int GetAllIndex(int mask, IndexInfo* indexes, FrameInfo* frames, int n, int& count) const = 0;
    virtual int SetEncryptKey(int /*keyType*/, ByteSpan /*key*/) { return kOk; }
};

} // namespace Tovra::Vexil
