#pragma once

// The sample tables of ISO/IEC 14496-12 8.6 and 8.7. Each is a cursor over the entries where they lie in the moov box:
// GetCurItem answers the next item and moves on; unless it says otherwise, it answers nothing once there is none. A
// Parse that answers false leaves the table empty, and the boxes that follow cannot be trusted.

#include "FileAnalzyer/MP4/Box.h"

#include <optional>

namespace Tovra::Vexil {

/// The offset of a sample for which the table has no chunk; -1 in an index record.
constexpr uint64_t kNoOffset = UINT64_MAX;

/// Chunk offsets, from "stco" or "co64".
class CStcoBox {
public:
    bool Parse(const Box& box);
    /// Those not yet taken.
    size_t GetEntryCount() const { return m_lsEntry.Remaining() / m_entrySize; }
    std::optional<uint64_t> GetCurItem();

private:
    CByteReader m_lsEntry;
    size_t m_entrySize = sizeof(uint32_t);
};

/// The number of samples in each chunk.
class CStscBox {
public:
    bool Parse(const Box& box);
    bool IsEmpty() const { return m_lsEntry.empty(); }
    /// The last run never ends.
    std::optional<uint32_t> GetCurItem();

private:
    ByteSpan m_lsEntry; ///< From the current run on.
    uint32_t m_chunksTaken = 0;
};

/// The numbers, from 1, of the sync samples.
class CStssBox {
public:
    bool Parse(const Box& box);
    std::optional<uint32_t> GetCurItem();

private:
    CByteReader m_lsEntry;
};

/// Sample sizes, listed or all alike.
class CStszBox {
public:
    /// Samples that are all alike have no entries to check their count against, so `fileSize` limits it.
    bool Parse(const Box& box, uint64_t fileSize);
    /// Those not yet taken.
    uint32_t GetSampleCount() const { return m_sampleCount; }
    uint32_t GetMaxSampleSize() const { return m_maxSampleSize; }
    std::optional<uint32_t> GetCurItem();

private:
    CByteReader m_lsEntry;
    uint32_t m_sampleCount = 0;
    uint32_t m_maxSampleSize = 0;
};

/// The duration of each sample, in units of the track's timescale.
class CSttsBox {
public:
    bool Parse(const Box& box);
    uint64_t GetTotalSampleCount() const { return m_totalSampleCount; }
    /// 0 past the end.
    uint32_t GetCurItem() { return static_cast<uint32_t>(TakeDuration(1)); }
    /// The duration of the next `count` samples, or of those that are left, without moving on.
    uint64_t PeekDuration(uint32_t count) const { return CSttsBox(*this).TakeDuration(count); }

private:
    uint64_t TakeDuration(uint32_t count);

    CByteReader m_lsEntry;
    uint64_t m_totalSampleCount = 0;
    uint32_t m_samplesLeft = 0; ///< In the current entry.
    uint32_t m_delta = 0;
};

} // namespace Tovra::Vexil
