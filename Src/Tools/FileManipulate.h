#pragma once

#include <cstdint>
#include <memory>

namespace Tovra::Vexil {

constexpr int kOpenRead = 0;

constexpr int kSeekSet = 0;
constexpr int kSeekCurrent = 1;
constexpr int kSeekEnd = 2;

/// A recorded file, wherever it lives. One thread at a time reads and seeks an object.
class IFileManipulate {
public:
    virtual ~IFileManipulate() = default;

    virtual bool Open(const char* path, int mode) = 0;
    virtual bool Close() = 0;
    virtual bool IsOpen() = 0;
    virtual int64_t Write(const void* buffer, uint64_t length) = 0;
    /// Fills the buffer unless the file ends or fails first. With nothing read, the end (or a closed file) gives 0 and
    /// a failure gives -1.
    virtual int64_t Read(void* buffer, uint64_t length) = 0;
    virtual int64_t GetFileSize() = 0;
    virtual bool Seek(int64_t offset, int whence) = 0;
    /// The path given to Open. It can hold a password: never log it.
    virtual const char* GetFilePath() = 0;
};

template <class T>
using CVXSmartPtr = std::shared_ptr<T>;

using FilePtr = CVXSmartPtr<IFileManipulate>;

/// Opens a local path or an xrs:// address. What cannot be opened gives an object whose IsOpen is false, never null.
FilePtr CreateFileManipulate(const char* path, int mode);

} // namespace Tovra::Vexil
