/*
 * Holds growing byte storage and, built on it, a list that hands out pieces of memory which live
 * until they are recycled together. CBlockList::Add serves pieces from one arena and falls back on
 * separate blocks. Recycle ends them all, keeps blocks for reuse and sizes the arena by the demand
 * it saw. A lack of memory comes back as an error code or a null pointer, not as an exception.
 */
#include "Tools/ByteBuffer.h"

#include <algorithm>
#include <new>
#include <tuple>
#include <utility>

namespace Tovra::Vexil {
namespace {

constexpr size_t kFirstCapacity = 16384;
constexpr size_t kDoublingLimit = 256000;
constexpr size_t kGrowthStep = 65536;

/// Below this a copy is cheaper than tying up a whole buffer.
constexpr size_t kSmallestAdoption = 4096;

constexpr size_t kArenaAlignment = alignof(std::max_align_t);

#if defined(__SANITIZE_ADDRESS__) || defined(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
constexpr size_t kMaxSpareBytes = 0; // Reuse would hide a stale pointer from the sanitizer.
#else
constexpr size_t kMaxSpareBytes = 8 * 1024 * 1024;
#endif

size_t GrownCapacity(size_t capacity, size_t needed)
{
    if (capacity == 0)
        capacity = kFirstCapacity;
    while (capacity < needed && capacity <= kDoublingLimit)
        capacity *= 2;
    if (capacity < needed) {
        // A share of the size keeps the cost of growing linear where realloc has to copy.
        const size_t missing = std::max(needed - capacity, capacity / 4);
        // From 262144, a need of 262145 is 1 byte short, but a quarter, 65536, is added and gives
        // 327680.
        capacity += (missing + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
    }
    return std::min<size_t>(capacity, UINT32_MAX);
}

} // namespace

CByteBuffer& CByteBuffer::operator=(CByteBuffer&& other) noexcept
{
    CByteBuffer(std::move(other)).Swap(*this);
    return *this;
}

int CByteBuffer::Reserve(size_t capacity)
{
    // The content is given up even if the call fails; the old block and its capacity then stay.
    m_length = 0;
    if (capacity <= m_capacity)
        return kOk;
    Block block(capacity <= UINT32_MAX ? static_cast<uint8_t*>(std::malloc(capacity)) : nullptr);
    if (!block)
        return kErrOutOfMemory;
    m_data = std::move(block);
    m_capacity = static_cast<uint32_t>(capacity);
    return kOk;
}

int CByteBuffer::Grow(size_t capacity, bool keepOld)
{
    if (capacity <= m_capacity)
        return kOk;
    if (capacity > UINT32_MAX)
        return kErrOutOfMemory;
    capacity = GrownCapacity(m_capacity, capacity);

    // The old block moves to m_oldBlocks, so pointers into it hold until Reset frees it.
    if (keepOld && m_data) {
        Block block(static_cast<uint8_t*>(std::malloc(capacity)));
        if (!block)
            return kErrOutOfMemory;
        std::memcpy(block.get(), m_data.get(), m_length);
        try {
            m_oldBlocks.push_back(std::move(m_data));
        } catch (const std::bad_alloc&) {
            return kErrOutOfMemory;
        }
        m_data = std::move(block);
    } else {
        // realloc frees the old block itself when it succeeds, so m_data must let go of it first.
        // After a failure the old block is still valid and goes back.
        uint8_t* old = m_data.release();
        auto* block = static_cast<uint8_t*>(std::realloc(old, capacity));
        m_data.reset(block ? block : old);
        if (!block)
            return kErrOutOfMemory;
    }
    m_capacity = static_cast<uint32_t>(capacity);
    return kOk;
}

int CByteBuffer::Resize(size_t length)
{
    const int result = Grow(length);
    if (result == kOk)
        m_length = static_cast<uint32_t>(length);
    return result;
}

void CByteBuffer::Truncate(size_t length)
{
    m_length = static_cast<uint32_t>(std::min<size_t>(m_length, length));
}

void CByteBuffer::DropFront(size_t count)
{
    const size_t rest = m_length - std::min<size_t>(m_length, count);
    if (rest != 0 && count != 0)
        std::memmove(m_data.get(), m_data.get() + count, rest);
    m_length = static_cast<uint32_t>(rest);
}

void CByteBuffer::Reset()
{
    m_length = 0;
    m_oldBlocks.clear();
}

void CByteBuffer::Swap(CByteBuffer& other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_length, other.m_length);
    std::swap(m_oldBlocks, other.m_oldBlocks);
}

int CByteBlock::SetData(ByteSpan bytes)
{
    try {
        // The new vector is complete before the old one goes, so a failure keeps the old bytes.
        m_bytes = std::vector<uint8_t>(bytes.begin(), bytes.end());
        return kOk;
    } catch (const std::bad_alloc&) {
        return kErrOutOfMemory;
    }
}

uint8_t* CBlockList::Add(size_t length)
{
    if (length == 0 || length > UINT32_MAX)
        return nullptr;
    const size_t start = m_added;
    // m_added also counts pieces that do not fit, so that Recycle learns the whole demand. Once it
    // has passed the capacity, every later piece gets a block. At an alignment of 16, 20 bytes
    // take 32.
    m_added += (length + kArenaAlignment - 1) / kArenaAlignment * kArenaAlignment;
    if (m_added <= m_arena.GetCapacity())
        return m_arena.GetData() + start;

    CByteBuffer* block = NextBlock();
    return block && block->Reserve(length) == kOk ? block->GetData() : nullptr;
}

uint8_t* CBlockList::AddCopy(ByteSpan bytes)
{
    uint8_t* copy = Add(bytes.size());
    if (copy)
        std::memcpy(copy, bytes.data(), bytes.size());
    return copy;
}

uint8_t* CBlockList::AddJoined(ByteSpan head, ByteSpan bytes)
{
    uint8_t* copy = Add(head.size() + bytes.size());
    if (copy)
        std::copy(bytes.begin(), bytes.end(), std::copy(head.begin(), head.end(), copy));
    return copy;
}

uint8_t* CBlockList::Adopt(CByteBuffer& buffer)
{
    uint8_t* bytes = nullptr;
    if (buffer.GetLength() < kSmallestAdoption) {
        bytes = AddCopy(buffer.Bytes());
    } else if (CByteBuffer* block = NextBlock()) {
        // The buffer gets the block's spare storage in exchange, so no bytes are copied.
        block->Swap(buffer);
        bytes = block->GetData();
    }
    // This happens on failure too: the buffer ends up empty either way.
    buffer.Reset();
    return bytes;
}

CByteBuffer* CBlockList::NextBlock()
{
    try {
        if (m_used == m_blocks.size())
            m_blocks.emplace_back();
        // m_spareBytes is the capacity of the blocks from m_used on, and this one leaves them.
        m_spareBytes -= m_blocks[m_used].GetCapacity();
        return &m_blocks[m_used++];
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void CBlockList::Recycle()
{
    for (size_t i = 0; i < m_used; ++i) {
        m_blocks[i].Reset();
        m_spareBytes += m_blocks[i].GetCapacity();
    }
    m_used = 0;
    // All blocks are spare by now, so m_spareBytes covers each of them and reaches 0 at the latest
    // with the last one.
    for (; m_spareBytes > kMaxSpareBytes; m_blocks.pop_back())
        m_spareBytes -= m_blocks.back().GetCapacity();

    // Without a larger arena, blocks will do again.
    if (const size_t added = std::exchange(m_added, 0); added > m_arena.GetCapacity())
        std::ignore = m_arena.Reserve(std::min(added + added / 2, kMaxSpareBytes));
}

} // namespace Tovra::Vexil
