#pragma once

#include "Tools/ByteBuffer.h"
#include "Tools/FileManipulate.h"

namespace Tovra::Vexil {

/// Saves the parse a read for each sample: the tracks of a movie are interleaved, so one block serves many samples of
/// both. It is only a shortcut. A sample that it does not have, for whatever reason, is read on its own.
///
/// The bytes that it hands out are taken: they are not handed out again, and the caller is done with them once it
/// takes more. Bytes in front of a sample may then serve as room for its prefix.
class CReadAhead {
public:
    explicit CReadAhead(IFileManipulate& file) : m_file(file) {}

    /// Makes the block hold a sample that passes its end: moves it on to a small one, keeping what it holds of that
    /// sample and of the bytes just in front of it instead of reading them again, and reads the rest of a large one
    /// behind it. It never moves back, so the cost is linear in the file.
    void Advance(int64_t offset, size_t size);
    /// The bytes of a sample, behind `front` bytes in front of it, for the caller to change; none unless the block
    /// holds them all, the sample's own are not taken, and those in front are, or the sample is large. They live until
    /// the next Advance.
    std::span<uint8_t> Take(int64_t offset, size_t size, size_t front);
    /// Fills `bytes` from `offset`, with a copy of what the block holds of them untaken, and the rest read from the
    /// file. kErrFileRead when they are not all there.
    [[nodiscard]] int Read(int64_t offset, std::span<uint8_t> bytes);

private:
    struct Range {
        int64_t start;
        int64_t end;
    };

    int64_t HeldEnd() const { return m_blockOffset + m_block.GetLength(); }
    /// Whether the block holds the byte at `offset`.
    bool Holds(int64_t offset) const { return offset >= m_blockOffset && offset < HeldEnd(); }
    void MoveOn(int64_t offset);
    void Extend(int64_t end);
    bool IsUntaken(int64_t start, int64_t end) const;
    bool IsTaken(int64_t start, int64_t end) const;
    void MarkTaken(int64_t start, int64_t end);

    IFileManipulate& m_file;
    CByteBuffer m_block;
    int64_t m_blockOffset = 0;
    int64_t m_blockEnd = 0;     ///< Of the bytes that were asked for, even if fewer came.
    std::vector<Range> m_taken; ///< In file order, apart.
};

} // namespace Tovra::Vexil
