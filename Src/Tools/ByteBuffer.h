#pragma once

#include "Records/FrameInfo.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace Tovra::Vexil {

/// A growable run of bytes that keeps its storage when it is emptied and never zeroes it. Nothing here throws; a
/// failed allocation is kErrOutOfMemory and leaves the content as it was.
class CByteBuffer {
public:
    CByteBuffer() = default;
    CByteBuffer(CByteBuffer&& other) noexcept { Swap(other); }
    CByteBuffer& operator=(CByteBuffer&& other) noexcept;

    uint8_t* GetData() { return m_data.get(); }
    const uint8_t* GetData() const { return m_data.get(); }
    uint32_t GetLength() const { return m_length; }
    uint32_t GetCapacity() const { return m_capacity; }
    bool IsUnallocated() const { return m_capacity == 0; }
    bool IsEmpty() const { return m_length == 0; }
    ByteSpan Bytes() const { return {m_data.get(), m_length}; }
    std::span<uint8_t> WritableBytes() { return {m_data.get(), m_length}; }

    /// Empties the buffer and makes room for `capacity` bytes.
    [[nodiscard]] int Reserve(size_t capacity);
    /// Makes room for at least `capacity` bytes and keeps the content. With `keepOld` the earlier storage, and so every
    /// pointer into it, lives until Reset.
    [[nodiscard]] int Grow(size_t capacity, bool keepOld = false);
    /// Sets the length; bytes that this adds are the caller's to fill.
    [[nodiscard]] int Resize(size_t length);

    /// Appends without growing: kErrBufferOverflow when the bytes do not fit.
    [[nodiscard]] int TryAppend(ByteSpan bytes)
    {
        if (bytes.size() > m_capacity - m_length)
            return kErrBufferOverflow;
        if (!bytes.empty())
            std::memcpy(m_data.get() + m_length, bytes.data(), bytes.size());
        m_length += static_cast<uint32_t>(bytes.size());
        return kOk;
    }

    /// `bytes` may lie inside this buffer only with `keepOld`.
    [[nodiscard]] int Append(ByteSpan bytes, bool keepOld = false)
    {
        if (TryAppend(bytes) == kOk)
            return kOk;
        const int result = Grow(m_length + bytes.size(), keepOld);
        return result == kOk ? TryAppend(bytes) : result;
    }

    /// Drops the bytes from `length` on.
    void Truncate(size_t length);
    /// Drops the first `count` bytes and moves the rest to the front.
    void DropFront(size_t count);
    void Reset();
    void Swap(CByteBuffer& other) noexcept;

private:
    struct Free {
        void operator()(uint8_t* block) const { std::free(block); }
    };
    using Block = std::unique_ptr<uint8_t, Free>;

    Block m_data;
    uint32_t m_capacity = 0;
    uint32_t m_length = 0;
    std::vector<Block> m_oldBlocks;
};

/// An owned copy of a few bytes, such as a key or a codec header; copied deeply.
class CByteBlock {
public:
    const uint8_t* GetData() const { return m_bytes.data(); }
    uint32_t GetLength() const { return static_cast<uint32_t>(m_bytes.size()); }
    bool IsEmpty() const { return m_bytes.empty(); }
    ByteSpan Bytes() const { return m_bytes; }

    /// Replaces the content. It stays as it was when that gives kErrOutOfMemory.
    [[nodiscard]] int SetData(ByteSpan bytes);

private:
    std::vector<uint8_t> m_bytes;
};

/// Keeps the bytes of frames that were handed out, until FreeAll. Its storage is reused, so a steady stream of frames
/// allocates nothing. Each way in gives null for no bytes and when memory runs out.
class CBlockList {
public:
    /// `length` bytes for the caller to fill.
    [[nodiscard]] uint8_t* Add(size_t length);
    [[nodiscard]] uint8_t* AddCopy(ByteSpan bytes);
    /// A copy of `head` followed by `bytes`.
    [[nodiscard]] uint8_t* AddJoined(ByteSpan head, ByteSpan bytes);
    /// Takes over the content of `buffer`, without copying it unless it is small, and leaves `buffer` empty.
    [[nodiscard]] uint8_t* Adopt(CByteBuffer& buffer);

    void FreeAll()
    {
        if (m_used != 0 || m_added != 0)
            Recycle();
    }

private:
    CByteBuffer* NextBlock();
    void Recycle();

    std::vector<CByteBuffer> m_blocks;
    size_t m_used = 0;
    size_t m_spareBytes = 0; ///< The capacity of the blocks that are not in use.
    /// Serves Add without gaps while it lasts, and grows between rounds to what a round has asked for.
    CByteBuffer m_arena;
    size_t m_added = 0;
};

} // namespace Tovra::Vexil
