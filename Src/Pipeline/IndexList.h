#pragma once

#include "Pipeline/KxavRecords.h"
#include "Records/IndexInfo.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Tovra::Vexil {

/// Whether a VX_INDEX_MASK selects the frame.
bool MatchMask(const FrameInfo& frame, int mask);

/// The frames of one file in the order of their delivery. One thread appends while other threads read.
///
/// Most of a frame's record repeats that of the last frame of its kind, and a day's recording has millions of frames.
/// An entry therefore holds only what always changes, and shares the rest.
///
/// Readers take the lock. The appending thread takes it only to change what readers walk (the list of blocks, the
/// shared records, the extension records); it writes an entry into room that no reader looks at yet, and then makes it
/// visible by counting it.
class CIndexList {
public:
    /// Appends an entry and writes its number into `index`. kErrBadParameter for a status that is not indexed. The
    /// stored record has no `framedata` or `framebody`: those bytes do not outlive their delivery.
    int AddIndex(IndexInfo& index, const FrameInfo& frame, const ExtKXAVIFrameInfo* ext);
    /// `ext` receives the extension record that applies, if one does; its pointers live as long as the list.
    int GetIndex(int64_t n, IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext) const;
    int GetIndexCount(int mask, int& count) const;
    /// Copies the first `n` entries that `mask` selects. Either array may be null.
    int GetAllIndex(int mask, IndexInfo* indexes, FrameInfo* frames, int n, int& count) const;

private:
    struct Entry {
        int64_t bodyoffset;
        int64_t fileoffset;
        uint32_t framebodylen;
        uint32_t framedatalen;
        uint32_t timestamp;
        int32_t frameseq;
        int32_t millisecond;
        uint32_t sharedFields; ///< The place of the rest in `m_sharedFields`.
    };

    /// Appended in blocks that never move: growing copies nothing and touches each page once.
    class Entries {
    public:
        /// The entries counted so far, all of them readable.
        int64_t Size() const { return m_count.load(std::memory_order_acquire); }
        const Entry& operator[](int64_t n) const { return m_blocks[n / kBlockEntries][n % kBlockEntries]; }
        /// Whether Append has room without a new block.
        bool HasRoom() const { return m_next != m_blockEnd; }
        /// Adds a block unless there is room. Throws std::bad_alloc. Under the lock: readers walk the blocks.
        void MakeRoom();
        /// Writes the next entry into the room, counts it and returns its number. Only the appending thread changes
        /// the count.
        int64_t Append(const Entry& entry)
        {
            *m_next++ = entry;
            const int64_t number = m_count.load(std::memory_order_relaxed);
            m_count.store(number + 1, std::memory_order_release);
            return number;
        }

    private:
        static constexpr int64_t kBlockEntries = 1024;

        std::vector<std::unique_ptr<Entry[]>> m_blocks;
        Entry* m_next = nullptr;
        Entry* m_blockEnd = nullptr;
        std::atomic<int64_t> m_count{0};
    };

    struct ExtEntry {
        int64_t fileindex;
        COwnedExtInfo record;
    };

    /// A copy of the shared record that the last frame of a kind took, which the next frame of that kind is compared
    /// with first. The shared records lie 212 bytes apart, in a vector that readers walk; the copy lies at a place
    /// that the kind alone gives, in whole 16-byte words, so that finding it waits for no load but that of the kind.
    struct alignas(16) RecentShare {
        FrameInfo fields;
        uint32_t hint; ///< 1 + the record's place in `m_sharedFields`, or 0 before the first frame of the kind.
        /// `hint`, or 0 where the frames keep extension records: Prepare keeps those, under the lock.
        uint32_t lockFreeHint;
        /// To 256 bytes, so that a kind's copy is found by a shift.
        std::array<uint8_t, 36> padding;
    };
    static_assert(sizeof(RecentShare) == 256);

    /// AddIndex for a frame that its kind's recent record does not let through: it shares another record or a new one,
    /// keeps an extension record, or begins a block.
    int AddSlowly(IndexInfo& index, const FrameInfo& frame, const ExtKXAVIFrameInfo* ext);
    /// Writes the entry of `frame`, which shares the record at `shared`, and its number into `index`.
    void Append(IndexInfo& index, const FrameInfo& frame, uint32_t shared);
    /// The place of a shared record that `frame` can share, or nothing. Reads only what the appending thread changes.
    std::optional<uint32_t> FindShared(const FrameInfo& frame);
    /// FindShared among the last shared records, for a frame that its kind's recent record does not fit.
    std::optional<uint32_t> SearchShared(const FrameInfo& frame, RecentShare& recent);
    /// Makes the shared record at `place` the first that frames of its kind are compared with.
    void SetHint(RecentShare& recent, uint32_t place);
    /// Under the lock. Throws std::bad_alloc.
    uint32_t AddShared(const FrameInfo& frame);
    /// The changes to what readers walk that `frame` needs, under the lock; false when memory ran out.
    bool Prepare(int64_t number, const FrameInfo& frame, const ExtKXAVIFrameInfo* ext, std::optional<uint32_t>& shared);
    bool Selects(int mask, const Entry& entry) const;
    IndexInfo IndexOf(int64_t n) const;
    FrameInfo FrameOf(int64_t n) const;
    void FindExtInfo(int64_t n, const FrameInfo& frame, ExtKXAVIFrameInfo& ext) const;

    mutable std::mutex m_mutex; ///< No operation takes it twice.
    Entries m_entries;
    std::vector<FrameInfo> m_sharedFields;
    /// By frame type and sub-type. Apart, so that its 8 KiB do not move the members of the analyzers that hold a list.
    std::unique_ptr<std::array<RecentShare, 32>> m_recentShares = std::make_unique<std::array<RecentShare, 32>>();
    std::vector<ExtEntry> m_extEntries; ///< In the order of `fileindex`.
};

} // namespace Tovra::Vexil
