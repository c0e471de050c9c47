#pragma once

#include "Fundo/Export.h"

#include <cstdint>

namespace Tovra::Fundo {

/// An unbuffered file with 64-bit offsets. It keeps its own position, so a seek costs no system call.
class FUNDO_API CLfsFile {
public:
    enum OpenFlags : uint32_t {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyNone = 0x0080, ///< Others may use the file meanwhile, which on this platform they always may.
        modeCreate = 0x1000,    ///< Creates the file, or empties it.
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CLfsFile() = default;
    ~CLfsFile() { close(); }
    CLfsFile(const CLfsFile&) = delete;
    CLfsFile& operator=(const CLfsFile&) = delete;

    /// A directory does not open.
    bool open(const char* path, uint32_t flags);
    void close();
    bool isOpen() const { return m_descriptor >= 0; }

    /// Both move all the bytes unless the file ends or fails, and give the count: -1 for a failure at the first byte.
    int64_t read(void* buffer, uint64_t length);
    int64_t write(const void* buffer, uint64_t length);

    /// False, with the position unchanged, when the new one would be negative. It may lie beyond the end.
    bool seek(int64_t offset, SeekPosition from);
    /// -1 on failure.
    int64_t getLength() const;

private:
    int m_descriptor = -1;
    int64_t m_position = 0;
};

} // namespace Tovra::Fundo
