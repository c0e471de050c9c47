#include "Pipeline/IndexList.h"

#include "Tools/ByteOrder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace Tovra::Vexil {
namespace {

/// Enough for the kinds of frame that take turns in a recording.
constexpr size_t kSharingDistance = 8;

/// The members that every entry keeps for itself lie in two runs; in a shared record they are 0.
constexpr size_t kOwnDataStart = offsetof(FrameInfo, framebody);
constexpr size_t kOwnDataEnd = offsetof(FrameInfo, framedatalen) + sizeof(uint32_t);
constexpr size_t kOwnTimeStart = offsetof(FrameInfo, millisecond);
constexpr size_t kOwnTimeEnd = offsetof(FrameInfo, frameseq) + sizeof(int32_t);
static_assert(offsetof(FrameInfo, timestamp) > kOwnTimeStart && offsetof(FrameInfo, timestamp) < kOwnTimeEnd);

constexpr bool IsOwnByte(size_t at)
{
    return (at >= kOwnDataStart && at < kOwnDataEnd) || (at >= kOwnTimeStart && at < kOwnTimeEnd);
}

/// The frame to compare was just written member by member over a zeroing by ZeroRecord, which stores 16-byte pieces
/// from the start of what it zeroes, and a last piece that ends with it. A load that spans two stores still in flight
/// waits until both reach the cache. So a record is compared in 16-byte chunks from its start, and its tail in words
/// that lie inside a piece both where the record was zeroed alone (its last piece begins 16 bytes before its end) and
/// where it was zeroed with the extension record after it (its last piece begins on a multiple of 16).
constexpr size_t kChunkSize = 16;
constexpr size_t kWholeChunks = sizeof(FrameInfo) / kChunkSize - 1;
constexpr size_t kTail = kWholeChunks * kChunkSize;
constexpr size_t kLastPieceAlone = sizeof(FrameInfo) - kChunkSize;
constexpr size_t kLastPieceWithExt = kTail + kChunkSize;
static_assert(kLastPieceAlone - kTail == sizeof(uint32_t) && kLastPieceWithExt - kLastPieceAlone == 12 &&
              sizeof(FrameInfo) - kLastPieceWithExt == sizeof(uint32_t));

/// The bytes of a chunk that sharing compares, in two words in host order (little-endian).
struct ChunkMask {
    uint64_t low;
    uint64_t high;
};

constexpr ChunkMask ComparedBytes(size_t start)
{
    ChunkMask mask{};
    for (size_t at = start; at < start + kChunkSize; ++at) {
        const uint64_t byte = IsOwnByte(at) ? 0 : uint64_t{0xff} << (at % sizeof(uint64_t) * 8);
        (at - start < sizeof(uint64_t) ? mask.low : mask.high) |= byte;
    }
    return mask;
}

/// Chunks of own members alone drop out of the unrolled compare, chunks without them need no mask.
constexpr std::array<ChunkMask, kWholeChunks> kComparedBytes = [] {
    std::array<ChunkMask, kWholeChunks> masks{};
    for (size_t chunk = 0; chunk < kWholeChunks; ++chunk)
        masks[chunk] = ComparedBytes(chunk * kChunkSize);
    return masks;
}();

constexpr bool HasOwnBytes(size_t from, size_t to)
{
    return from < to && (IsOwnByte(from) || HasOwnBytes(from + 1, to));
}
static_assert(!HasOwnBytes(kTail, sizeof(FrameInfo)));

template <class Word>
Word WordDifferences(const uint8_t* left, const uint8_t* right, size_t at)
{
    return LoadUnaligned<Word>(left + at) ^ LoadUnaligned<Word>(right + at);
}

/// Two words, which the compiler keeps in one vector register where the processor has them.
using Chunk = uint64_t __attribute__((vector_size(kChunkSize)));

Chunk LoadChunk(const uint8_t* bytes)
{
    Chunk chunk;
    std::memcpy(&chunk, bytes, kChunkSize);
    return chunk;
}

Chunk Differences(const uint8_t* left, const uint8_t* right, size_t at, ChunkMask mask)
{
    const Chunk differences = LoadChunk(left + at) ^ LoadChunk(right + at);
    if (mask.low == ~uint64_t{0} && mask.high == ~uint64_t{0})
        return differences;
    return differences & Chunk{mask.low, mask.high};
}

/// Whether a frame can share the record at `shared`. For every frame, so without a call or branches.
[[gnu::always_inline]] inline bool Shares(const uint8_t* shared, const FrameInfo& frame)
{
    const auto* own = reinterpret_cast<const uint8_t*>(&frame);
    const uint64_t tail = WordDifferences<uint32_t>(shared, own, kTail) |
                          WordDifferences<uint64_t>(shared, own, kLastPieceAlone) |
                          WordDifferences<uint32_t>(shared, own, kLastPieceAlone + sizeof(uint64_t)) |
                          WordDifferences<uint32_t>(shared, own, kLastPieceWithExt);
    Chunk differences = Differences(shared, own, 0, kComparedBytes[0]);
#pragma GCC unroll 16
    for (size_t chunk = 1; chunk < kWholeChunks; ++chunk) {
        if (kComparedBytes[chunk].low != 0 || kComparedBytes[chunk].high != 0)
            differences |= Differences(shared, own, chunk * kChunkSize, kComparedBytes[chunk]);
    }
    return (differences[0] | differences[1] | tail) == 0;
}

bool Shares(const FrameInfo& shared, const FrameInfo& frame)
{
    return Shares(reinterpret_cast<const uint8_t*>(&shared), frame);
}

/// The place of a frame's recent record: its type and sub-type, folded.
size_t KindOf(const FrameInfo& frame)
{
    return (static_cast<uint32_t>(frame.frametype) & 3) << 3 | (static_cast<uint32_t>(frame.framesubtype) & 7);
}

int MaskBit(const FrameInfo& frame)
{
    if (frame.frametype == kFrameAudio)
        return kMaskAudio;
    if (frame.frametype == kFrameData)
        return kMaskData;
    if (frame.frametype != kFrameVideo)
        return 0;
    switch (frame.framesubtype) {
    case kSubtypeI:
        return kMaskVideoI;
    case kSubtypeP:
        return kMaskVideoP;
    case kSubtypeB:
        return kMaskVideoB;
    default:
        return 0;
    }
}

} // namespace

bool MatchMask(const FrameInfo& frame, int mask)
{
    return mask == kMaskAll || (mask & MaskBit(frame)) != 0;
}

std::optional<uint32_t> CIndexList::FindShared(const FrameInfo& frame)
{
    // Most frames share with the last frame of their kind.
    RecentShare& recent = (*m_recentShares)[KindOf(frame)];
    if (recent.hint != 0 && Shares(recent.fields, frame))
        return recent.hint - 1;
    return SearchShared(frame, recent);
}

std::optional<uint32_t> CIndexList::SearchShared(const FrameInfo& frame, RecentShare& recent)
{
    const size_t count = m_sharedFields.size();
    for (size_t back = 1; back <= std::min(count, kSharingDistance); ++back) {
        if (Shares(m_sharedFields[count - back], frame)) {
            SetHint(recent, static_cast<uint32_t>(count - back));
            return count - back;
        }
    }
    return std::nullopt;
}

void CIndexList::SetHint(RecentShare& recent, uint32_t place)
{
    recent.fields = m_sharedFields[place];
    recent.hint = place + 1;
    recent.lockFreeHint = KeepsExtInfo(recent.fields) ? 0 : recent.hint;
}

int CIndexList::AddIndex(IndexInfo& index, const FrameInfo& frame, const ExtKXAVIFrameInfo* ext)
{
    if (frame.valid != kStatusOk && frame.valid != kStatusBadChecksum && frame.valid != kStatusBadWatermark)
        return kErrBadParameter;

    // Most frames share the record of the last frame of their kind, and fit in the block. This path makes no call, so
    // that it saves no registers.
    const RecentShare& recent = (*m_recentShares)[KindOf(frame)];
    const auto* recentFields = reinterpret_cast<const uint8_t*>(std::assume_aligned<kChunkSize>(&recent));
    if (recent.lockFreeHint == 0 || !m_entries.HasRoom() || !Shares(recentFields, frame))
        return AddSlowly(index, frame, ext);
    Append(index, frame, recent.lockFreeHint - 1);
    return kOk;
}

int CIndexList::AddSlowly(IndexInfo& index, const FrameInfo& frame, const ExtKXAVIFrameInfo* ext)
{
    std::optional<uint32_t> shared = FindShared(frame);
    if ((!shared || !m_entries.HasRoom() || KeepsExtInfo(frame)) && !Prepare(m_entries.Size(), frame, ext, shared))
        return kErrOutOfMemory;
    Append(index, frame, *shared);
    return kOk;
}

inline void CIndexList::Append(IndexInfo& index, const FrameInfo& frame, uint32_t shared)
{
    index.fileindex = m_entries.Append({index.bodyoffset, index.fileoffset, frame.framebodylen, frame.framedatalen,
                                        frame.timestamp, frame.frameseq, frame.millisecond, shared});
}

bool CIndexList::Prepare(int64_t number, const FrameInfo& frame, const ExtKXAVIFrameInfo* ext,
                         std::optional<uint32_t>& shared)
{
    // What is added here before a failure stays unused: the entry is not counted.
    const std::lock_guard lock(m_mutex);
    try {
        if (!shared)
            shared = AddShared(frame);
        m_entries.MakeRoom();
        if (KeepsExtInfo(frame))
            m_extEntries.push_back({number, COwnedExtInfo(ext)});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CIndexList::Entries::MakeRoom()
{
    if (HasRoom())
        return;
    m_blocks.push_back(std::make_unique_for_overwrite<Entry[]>(kBlockEntries));
    m_next = m_blocks.back().get();
    m_blockEnd = m_next + kBlockEntries;
}

uint32_t CIndexList::AddShared(const FrameInfo& frame)
{
    FrameInfo fields = frame;
    fields.SetBody({});
    fields.SetData({});
    fields.timestamp = fields.frameseq = fields.millisecond = 0;
    m_sharedFields.push_back(fields);
    const auto shared = static_cast<uint32_t>(m_sharedFields.size() - 1);
    SetHint((*m_recentShares)[KindOf(frame)], shared);
    return shared;
}

bool CIndexList::Selects(int mask, const Entry& entry) const
{
    return MatchMask(m_sharedFields[entry.sharedFields], mask);
}

IndexInfo CIndexList::IndexOf(int64_t n) const
{
    return {
        .bodyoffset = m_entries[n].bodyoffset, .fileoffset = m_entries[n].fileoffset, .fileindex = n, .reserved = {}};
}

FrameInfo CIndexList::FrameOf(int64_t n) const
{
    const Entry& entry = m_entries[n];
    FrameInfo frame = m_sharedFields[entry.sharedFields];
    frame.framebodylen = entry.framebodylen;
    frame.framedatalen = entry.framedatalen;
    frame.timestamp = entry.timestamp;
    frame.frameseq = entry.frameseq;
    frame.millisecond = entry.millisecond;
    return frame;
}

int CIndexList::GetIndex(int64_t n, IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext) const
{
    const std::lock_guard lock(m_mutex);
    const int64_t size = m_entries.Size();
    if (size == 0)
        return kErrListEmpty;
    if (n < 0 || n >= size)
        return kErrNoSuchIndex;

    index = IndexOf(n);
    frame = FrameOf(n);
    if (ext && HasExtInfo(frame))
        FindExtInfo(n, frame, *ext);
    return kOk;
}

void CIndexList::FindExtInfo(int64_t n, const FrameInfo& frame, ExtKXAVIFrameInfo& ext) const
{
    const auto entry = std::ranges::lower_bound(m_extEntries, n, {}, &ExtEntry::fileindex);
    if (UsesOwnExtInfo(frame))
        ext = entry->record.Get();
    else if (entry != m_extEntries.begin())
        ext = std::prev(entry)->record.GetInherited();
}

int CIndexList::GetIndexCount(int mask, int& count) const
{
    const std::lock_guard lock(m_mutex);
    const int64_t size = m_entries.Size();
    int64_t selected = size;
    if (mask != kMaskAll) {
        selected = 0;
        for (int64_t i = 0; i < size; ++i)
            selected += Selects(mask, m_entries[i]) ? 1 : 0;
    }
    count = static_cast<int>(selected);
    return kOk;
}

int CIndexList::GetAllIndex(int mask, IndexInfo* indexes, FrameInfo* frames, int n, int& count) const
{
    const std::lock_guard lock(m_mutex);
    const int64_t size = m_entries.Size();
    count = 0;
    for (int64_t i = 0; i < size && count < n; ++i) {
        if (!Selects(mask, m_entries[i]))
            continue;
        if (indexes)
            indexes[count] = IndexOf(i);
        if (frames)
            frames[count] = FrameOf(i);
        ++count;
    }
    return kOk;
}

} // namespace Tovra::Vexil
