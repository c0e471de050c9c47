#pragma once

#include "Tools/ByteBuffer.h"
#include "Tools/FileManipulate.h"

namespace Tovra::Vexil {

/// Shows a file through one block, so that a walk in small steps costs one read for each block.
class CFileWindow {
public:
    CFileWindow(IFileManipulate& file, size_t blockSize) : m_file(file), m_blockSize(blockSize) {}

    /// The bytes from `offset` on: at least `length`, which is at most a block, unless the file ends or fails first.
    /// They live until the next call.
    ByteSpan At(int64_t offset, size_t length);
    /// kErrFileRead or kErrOutOfMemory once At has failed; it then shows nothing more.
    int GetError() const { return m_error; }

private:
    void Load(int64_t offset);

    IFileManipulate& m_file;
    size_t m_blockSize;
    CByteBuffer m_block;
    int64_t m_blockOffset = 0;
    int m_error = kOk;
};

} // namespace Tovra::Vexil
