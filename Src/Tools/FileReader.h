#pragma once

#include "Tools/FileManipulate.h"

namespace Tovra::Vexil {

/// Reads a file and keeps count of the position. A move that fails leaves the position as it was.
class CFileReader {
public:
    /// `position` is where the file stands now: the constructor does not seek.
    explicit CFileReader(FilePtr file, int64_t position = 0) : m_file(std::move(file)), m_position(position) {}

    /// As IFileManipulate::Read.
    int64_t Read(void* buffer, uint64_t length);
    /// The next bytes as a little-endian value; those that cannot be read are 0.
    uint32_t ReadUInt32();
    uint64_t ReadUInt64();

    bool Skip(int64_t count);
    bool Seek(int64_t position);
    bool SeekToEnd();
    int64_t Tell() const { return m_position; }

private:
    FilePtr m_file;
    int64_t m_position;
};

} // namespace Tovra::Vexil
