#pragma once

#include "Tools/ByteBuffer.h"
#include "Tools/ByteOrder.h"

#include <algorithm>
#include <optional>

namespace Tovra::Vexil {

/// The analyzers' view of their input: the bytes kept from earlier calls, followed by the caller's current chunk.
///
/// The chunk is referenced, not copied. Only a range that crosses the seam is joined to the kept bytes, in room that
/// SetData has set aside, so nothing moves during a call: every pointer handed out is good until the next SetData.
/// Two requests may see different copies of the same byte; derive pointers that belong together from one span.
class CLogicData {
public:
    /// Takes the next chunk, behind what the last Consume kept. A refusal (kErrOutOfMemory) keeps those bytes.
    [[nodiscard]] int SetData(ByteSpan chunk);
    /// Room for `size` bytes behind the kept ones, for a reader to fill; Append then takes what it wrote as the next
    /// chunk. A chunk read there is never joined, so nothing of it is copied. Empty where SetData would refuse.
    [[nodiscard]] std::span<uint8_t> GetRoom(size_t size);
    /// Takes the first `count` bytes of the room as SetData takes a chunk; 0 leaves the view as it was.
    void Append(size_t count);
    /// Ends the view's use of the chunk: only the kept bytes remain, from position 0, and they do not move.
    void CommitTail();
    /// Declares `pos` the first byte that is not finished; GetSize() finishes them all, as does not calling it.
    int Consume(int pos);
    /// Forgets all bytes and starts the offsets at 0 again.
    void Reset();

    int GetSize() const { return m_size; }
    bool HasRange(int64_t pos, int64_t length) const { return pos >= 0 && length >= 0 && length <= m_size - pos; }

    /// 0 outside the view.
    uint8_t GetByte(int pos) const
    {
        if (pos < 0 || pos >= m_size)
            return 0;
        return pos < m_chunkPos ? Kept()[pos] : m_chunk[pos - m_chunkPos];
    }

    /// `length` contiguous bytes; null when they are not all there, or `pos` is the end of the view.
    const uint8_t* GetData(int64_t pos, int64_t length)
    {
        if (pos >= m_size || !HasRange(pos, length))
            return nullptr;
        if (pos >= m_chunkPos && pos + length > m_joined)
            return m_chunk.data() + (pos - m_chunkPos);
        Join(static_cast<int>(pos + length));
        return Kept() + pos;
    }

    /// The same as a span, empty when the bytes are not all there.
    ByteSpan GetSpan(int64_t pos, int64_t length)
    {
        const uint8_t* bytes = GetData(pos, length);
        return bytes ? ByteSpan(bytes, length) : ByteSpan();
    }

    /// `bytes`, which this view handed out, as bytes to rewrite in place where they are the view's own, kept or read
    /// into its room; empty where they are the caller's chunk. `front` widens the span by up to that many of its own
    /// bytes in front of them, as far back as those that earlier calls finished. Rewrite only bytes that nothing reads
    /// any more: none from the first unfinished one on, and none that a later request of the call reads, as it may see
    /// another copy of them.
    std::span<uint8_t> GetOwnBytes(ByteSpan bytes, size_t front = 0);

    /// Everything from `pos` on. From before the seam this joins the whole chunk, which is the right price for a
    /// format that looks at every byte; one that steps over payloads does better with GetData and Find.
    ByteSpan From(int pos) { return GetSpan(pos, int64_t{m_size} - pos); }

    std::optional<uint16_t> GetBE16(int64_t pos)
    {
        const uint8_t* bytes = GetData(pos, sizeof(uint16_t));
        return bytes ? std::optional(LoadBE16(bytes)) : std::nullopt;
    }

    std::optional<uint32_t> GetBE32(int64_t pos)
    {
        const uint8_t* bytes = GetData(pos, sizeof(uint32_t));
        return bytes ? std::optional(LoadBE32(bytes)) : std::nullopt;
    }

    std::optional<uint32_t> GetLE32(int64_t pos)
    {
        const uint8_t* bytes = GetData(pos, sizeof(uint32_t));
        return bytes ? std::optional(LoadLE32(bytes)) : std::nullopt;
    }

    /// The first position from `from` on at which `search` finds a pattern of `width` bytes. `search` is given
    /// contiguous pieces and returns the index of its first whole match, or the piece's size.
    template <class Search>
    std::optional<int> Find(int from, int width, Search search)
    {
        while (HasRange(from, width)) {
            const ByteSpan piece = from < m_chunkPos ? UpToSeam(from, width - 1) : m_chunk.subspan(from - m_chunkPos);
            if (const size_t index = search(piece); index < piece.size())
                return from + static_cast<int>(index);
            from += static_cast<int>(piece.size()) - width + 1;
        }
        return std::nullopt;
    }

    /// What the last Consume kept.
    ByteSpan GetRemain() const { return m_retained.Bytes().subspan(std::min(m_tailStart, m_retained.GetLength())); }

    /// Where the frame about to be delivered lies; the file road makes its index entry from this.
    void SetFrameMarks(int64_t bodyPos, int64_t framePos)
    {
        m_nFrameStartPos = framePos;
        m_nBodyFromFrame = bodyPos - framePos;
    }

    struct FramePos {
        int64_t nStreamStartPos; ///< Of the payload.
        int64_t nFrameStartPos;
    };

    /// The marks as offsets in the whole stream.
    FramePos GetFramePos() const
    {
        // The body is counted from the frame rather than beside it: two sums alike would be made from one vector load
        // of both marks, which the two stores that set them just before cannot serve, and that stalls every frame.
        const int64_t frame = m_nBaseOffset + m_nFrameStartPos;
        return {frame + m_nBodyFromFrame, frame};
    }
    /// The offset of position 0 in the whole stream.
    int64_t GetBaseOffset() const { return m_nBaseOffset; }

private:
    static constexpr uint32_t kNoTail = UINT32_MAX;

    const uint8_t* Kept() const { return m_retained.GetData() + m_start; }
    int MakeRoom(size_t chunkSize);
    /// Where in `m_retained` position 0 lies at the same place in a page as in the stream, behind the front room.
    uint32_t InPagePosition() const;
    /// Moves the kept bytes to `pos`, unless that is not in front of them.
    void MoveKept(uint32_t pos);
    void CopyFromChunk(int from, int to);
    /// For every search from before the seam, which on the file road is every search.
    ByteSpan UpToSeam(int from, int overlap)
    {
        Join(std::min(m_chunkPos + overlap, m_size));
        return {Kept() + from, Kept() + m_joined};
    }

    void Join(int end)
    {
        if (end > m_joined) {
            CopyFromChunk(m_joined, end);
            m_joined = end;
        }
    }

    /// From `m_start`: the kept bytes, then (if there are any) a place for each byte of the chunk.
    CByteBuffer m_retained;
    uint32_t m_start = 0;
    uint32_t m_tailStart = 0; ///< Where in `m_retained` the unfinished bytes begin.
    ByteSpan m_chunk;
    int m_chunkPos = 0; ///< The seam: the position of the chunk's first byte.
    int m_joined = 0;   ///< Positions below this are filled in `m_retained`.
    int m_size = 0;
    int m_nConsumedPos = 0;
    int64_t m_nBaseOffset = 0;
    int64_t m_nFrameStartPos = 0;
    int64_t m_nBodyFromFrame = 0;
};

} // namespace Tovra::Vexil
