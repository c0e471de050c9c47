#include "FileAnalzyer/MP4/ReadAhead.h"

#include "Pipeline/IndexedFile.h"

#include <algorithm>

namespace Tovra::Vexil {
namespace {

/// The part of a sample that the last block held is read again, so a larger one is cheaper on its own.
constexpr size_t kLargestSample = kFileBlockSize / 4;

} // namespace

void CReadAhead::Advance(int64_t offset, size_t size)
{
    if (size > kLargestSample || offset + static_cast<int64_t>(size) <= m_blockEnd)
        return;
    m_blockOffset = offset;
    m_blockEnd = offset + kFileBlockSize;
    m_taken.clear();
    const bool ready = m_block.Resize(kFileBlockSize) == kOk && m_file.Seek(offset, kSeekSet);
    m_block.Truncate(ready ? std::max<int64_t>(m_file.Read(m_block.GetData(), kFileBlockSize), 0) : 0);
}

std::span<uint8_t> CReadAhead::Find(int64_t offset, size_t size)
{
    const int64_t end = offset + static_cast<int64_t>(size);
    if (offset < m_blockOffset || end > m_blockOffset + m_block.GetLength())
        return {};
    const auto next = std::ranges::upper_bound(m_taken, offset, {}, &Range::end);
    if (next != m_taken.end() && next->start < end)
        return {};
    return m_block.WritableBytes().subspan(offset - m_blockOffset, size);
}

std::span<uint8_t> CReadAhead::Take(int64_t offset, size_t size)
{
    if (!m_taken.empty() && offset < m_taken.back().end)
        return {};
    const std::span<uint8_t> bytes = Find(offset, size);
    if (!bytes.empty())
        m_taken.push_back({offset, offset + std::ssize(bytes)});
    return bytes;
}

} // namespace Tovra::Vexil
