#pragma once

#include "Tools/ByteBuffer.h"
#include "Tools/FileManipulate.h"

namespace Tovra::Vexil {

/// Saves the parse a read for each sample: the tracks of a movie are interleaved, so one block serves many samples of
/// both. It is only a shortcut. A sample that it does not have, for whatever reason, is read on its own.
class CReadAhead {
public:
    explicit CReadAhead(IFileManipulate& file) : m_file(file) {}

    /// Moves the block to a sample that passes its end. It never moves back, so the cost is linear in the file.
    void Advance(int64_t offset, size_t size);
    /// The bytes of a sample, or none. They live until the next Advance.
    std::span<uint8_t> Find(int64_t offset, size_t size);
    /// As Find, for bytes that the caller will change: they are not handed out again.
    std::span<uint8_t> Take(int64_t offset, size_t size);

private:
    struct Range {
        int64_t start;
        int64_t end;
    };

    IFileManipulate& m_file;
    CByteBuffer m_block;
    int64_t m_blockOffset = 0;
    int64_t m_blockEnd = 0;     ///< Of the bytes that were asked for, even if fewer came.
    std::vector<Range> m_taken; ///< In file order.
};

} // namespace Tovra::Vexil
