#include "Pipeline/LogicData.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <tuple>

namespace Tovra::Vexil {
namespace {

/// Leaves analyzers room to add a frame's length to a position in an int.
constexpr size_t kMaxViewSize = INT_MAX - 4 * size_t{kMaxFrameSize};

/// Finished bytes that stay in front of the kept ones when those move, so that the first frame of a call can gain a
/// header in place too: room for the parameter sets of common H.264 encoders, and for an ADTS header.
constexpr uint32_t kFrontRoom = 256;

/// The room that a view makes when it grows, in chunks behind its kept bytes: the kept bytes of the chunks in between
/// are not moved.
constexpr size_t kChunksOfRoom = 4;

/// Kept bytes up to this share of a block move to the front before it is read.
constexpr size_t kFewKeptShare = 8;

/// The kernel copies from the page cache fastest to an address at the same place in a page as the file offset.
constexpr size_t kPageSize = 4096;

} // namespace

int CLogicData::SetData(ByteSpan chunk)
{
    CommitTail();
    if (m_size + chunk.size() > kMaxViewSize)
        return kErrOutOfMemory;
    if (const int result = MakeRoom(chunk.size()); result != kOk)
        return result;

    m_chunk = chunk;
    m_size += static_cast<int>(chunk.size());
    m_nConsumedPos = m_size;
    m_tailStart = kNoTail;
    return kOk;
}

std::span<uint8_t> CLogicData::GetRoom(size_t size)
{
    CommitTail();
    // A block read behind few kept bytes goes to the front again, where the memory is still in the cache: the kernel
    // copies into cached lines faster, and the parse reads them back faster, than the memory further on, which the
    // blocks before have pushed out. Moving so few bytes costs less than that.
    if (m_size <= static_cast<int>(size / kFewKeptShare))
        MoveKept(InPagePosition());
    if (m_size + size > kMaxViewSize || MakeRoom(size) != kOk || m_retained.Resize(m_start + m_size + size) != kOk)
        return {};
    return {m_retained.GetData() + m_start + m_size, size};
}

void CLogicData::Append(size_t count)
{
    count = std::min<size_t>(count, m_retained.GetLength() - m_start - m_size);
    m_retained.Truncate(m_start + m_size + count);
    if (count == 0)
        return;
    m_size += static_cast<int>(count);
    m_chunkPos = m_joined = m_size;
    m_nConsumedPos = m_size;
    m_tailStart = kNoTail;
}

int CLogicData::MakeRoom(size_t chunkSize)
{
    if (m_size == 0) {
        // The next bytes go to the front again, where the memory is likely to be cached still.
        m_retained.Truncate(0);
        m_start = m_tailStart = 0;
        if (m_retained.Grow(kFrontRoom + kPageSize + chunkSize) != kOk) // So that Consume cannot fail.
            return kErrOutOfMemory;
        m_start = m_tailStart = InPagePosition();
        return m_retained.Resize(m_start);
    }

    // Moving the kept bytes costs as much as they are long. It waits until the room behind them has run out, and is
    // paid for by the bytes finished before them.
    if (m_retained.GetLength() + chunkSize > m_retained.GetCapacity() && m_start >= static_cast<uint32_t>(m_size) / 2)
        MoveKept(InPagePosition());

    const size_t needed = m_retained.GetLength() + chunkSize;
    if (needed > m_retained.GetCapacity() &&
        m_retained.Grow(std::max(needed + m_size / 2, m_size + kChunksOfRoom * chunkSize)) != kOk)
        return kErrOutOfMemory;
    return m_retained.Resize(needed);
}

std::span<uint8_t> CLogicData::GetOwnBytes(ByteSpan bytes, size_t front)
{
    uint8_t* storage = m_retained.GetData();
    const std::less<const uint8_t*> before;
    if (bytes.empty() || before(bytes.data(), Kept()) || before(Kept() + m_joined, bytes.data() + bytes.size()))
        return {};
    const auto offset = static_cast<size_t>(bytes.data() - storage);
    const size_t begin = offset - std::min(offset, front);
    return {storage + begin, offset + bytes.size() - begin};
}

uint32_t CLogicData::InPagePosition() const
{
    const auto address = reinterpret_cast<uintptr_t>(m_retained.GetData()) + kFrontRoom;
    return kFrontRoom + static_cast<uint32_t>((static_cast<uintptr_t>(m_nBaseOffset) - address) % kPageSize);
}

void CLogicData::MoveKept(uint32_t pos)
{
    if (pos >= m_start)
        return;
    std::memmove(m_retained.GetData() + pos, Kept(), m_size);
    m_retained.Truncate(pos + m_size);
    m_start = m_tailStart = pos;
}

void CLogicData::CommitTail()
{
    m_start = m_tailStart = std::min(m_tailStart, m_retained.GetLength());
    m_chunk = {};
    m_size = m_chunkPos = m_joined = static_cast<int>(m_retained.GetLength() - m_start);
    m_nBaseOffset += m_nConsumedPos;
    m_nConsumedPos = 0;
}

int CLogicData::Consume(int pos)
{
    if (pos < 0 || pos > m_size)
        return kErrBadParameter;

    if (m_chunkPos != 0) {
        CopyFromChunk(std::max(pos, m_joined), m_size);
        m_tailStart = m_start + pos;
    } else if (!m_chunk.empty()) {
        m_retained.Reset();
        std::ignore = m_retained.TryAppend(m_chunk.subspan(pos));
        m_tailStart = 0;
    }
    m_nConsumedPos = pos;
    return kOk;
}

void CLogicData::Reset()
{
    m_retained.Reset();
    m_nBaseOffset = m_nFrameStartPos = m_nBodyFromFrame = m_nConsumedPos = 0;
    CommitTail();
}

void CLogicData::CopyFromChunk(int from, int to)
{
    if (from < to)
        std::memcpy(m_retained.GetData() + m_start + from, &m_chunk[from - m_chunkPos], to - from);
}

} // namespace Tovra::Vexil
