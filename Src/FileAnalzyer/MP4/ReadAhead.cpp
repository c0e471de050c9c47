#include "FileAnalzyer/MP4/ReadAhead.h"

#include "Pipeline/IndexedFile.h"

#include <algorithm>

namespace Tovra::Vexil {
namespace {

/// A larger sample is read behind the block that holds its start, and on its own where none does: so that no block
/// moves much of a sample to its start.
constexpr size_t kLargestSample = kFileBlockSize / 4;

/// Bytes in front of the sample that moves the block on, kept as room for its prefix: the codec configuration of a
/// key frame, an ADTS header.
constexpr int64_t kFrontRoom = 256;

/// From this size a sample may take room in front of it that it finds untaken. What lay there, most likely a small
/// sample of another track, is then read on its own, which costs less than a copy of this one.
constexpr size_t kDisplacingSize = 16 * 1024;

} // namespace

void CReadAhead::Advance(int64_t offset, size_t size)
{
    const int64_t end = offset + static_cast<int64_t>(size);
    if (end <= m_blockEnd)
        return;
    if (size <= kLargestSample)
        MoveOn(offset);
    else if (Holds(offset) && HeldEnd() == m_blockEnd && IsUntaken(offset, HeldEnd()))
        Extend(end);
}

void CReadAhead::MoveOn(int64_t offset)
{
    const int64_t start = std::max<int64_t>(offset - kFrontRoom, 0);
    const bool keep = Holds(start) && IsUntaken(offset, HeldEnd());
    const size_t kept = keep ? HeldEnd() - start : 0;
    m_block.DropFront(keep ? start - m_blockOffset : m_block.GetLength());
    m_blockOffset = start;
    m_blockEnd = start + kFileBlockSize;
    // The bytes in front are only room: a sample there is read on its own.
    m_taken.assign(1, {start, offset});

    const bool ready = m_block.Resize(kFileBlockSize) == kOk && m_file.Seek(start + kept, kSeekSet);
    const int64_t count = ready ? m_file.Read(m_block.GetData() + kept, kFileBlockSize - kept) : 0;
    m_block.Truncate(ready ? kept + std::max<int64_t>(count, 0) : 0);
}

void CReadAhead::Extend(int64_t end)
{
    const auto held = static_cast<size_t>(HeldEnd() - m_blockOffset);
    if (!m_file.Seek(HeldEnd(), kSeekSet) || m_block.Resize(end - m_blockOffset) != kOk) {
        m_block.Truncate(held);
        return;
    }
    const int64_t count = m_file.Read(m_block.GetData() + held, m_block.GetLength() - held);
    m_block.Truncate(held + std::max<int64_t>(count, 0));
    m_blockEnd = end;
}

std::span<uint8_t> CReadAhead::Take(int64_t offset, size_t size, size_t front)
{
    const int64_t start = offset - static_cast<int64_t>(front);
    const int64_t end = offset + static_cast<int64_t>(size);
    if (start < m_blockOffset || end > HeldEnd() || !IsUntaken(offset, end))
        return {};
    if (size < kDisplacingSize && !IsTaken(start, offset))
        return {};
    MarkTaken(start, end);
    return m_block.WritableBytes().subspan(start - m_blockOffset, front + size);
}

int CReadAhead::Read(int64_t offset, std::span<uint8_t> bytes)
{
    size_t held = 0;
    if (Holds(offset)) {
        held = std::min<size_t>(bytes.size(), HeldEnd() - offset);
        held = IsUntaken(offset, offset + static_cast<int64_t>(held)) ? held : 0;
        std::copy_n(m_block.GetData() + (offset - m_blockOffset), held, bytes.data());
        if (held != 0)
            MarkTaken(offset, offset + static_cast<int64_t>(held));
    }
    const std::span<uint8_t> rest = bytes.subspan(held);
    const bool complete = rest.empty() || (m_file.Seek(offset + static_cast<int64_t>(held), kSeekSet) &&
                                           m_file.Read(rest.data(), rest.size()) == std::ssize(rest));
    return complete ? kOk : kErrFileRead;
}

// Samples are mostly taken in file order, so the last range answers most questions.

bool CReadAhead::IsUntaken(int64_t start, int64_t end) const
{
    if (m_taken.empty() || m_taken.back().end <= start)
        return true;
    const auto next = std::ranges::upper_bound(m_taken, start, {}, &Range::end);
    return next == m_taken.end() || next->start >= end;
}

bool CReadAhead::IsTaken(int64_t start, int64_t end) const
{
    if (start == end)
        return true;
    const auto next = std::ranges::lower_bound(m_taken, end, {}, &Range::end);
    return next != m_taken.end() && next->start <= start;
}

void CReadAhead::MarkTaken(int64_t start, int64_t end)
{
    if (m_taken.empty() || m_taken.back().end < start) {
        m_taken.push_back({start, end});
        return;
    }
    if (m_taken.back().start <= start) {
        m_taken.back().end = std::max(m_taken.back().end, end);
        return;
    }
    auto first = std::ranges::lower_bound(m_taken, start, {}, &Range::end);
    auto last = first;
    for (; last != m_taken.end() && last->start <= end; ++last) {
        start = std::min(start, last->start);
        end = std::max(end, last->end);
    }
    m_taken.insert(m_taken.erase(first, last), {start, end});
}

} // namespace Tovra::Vexil
