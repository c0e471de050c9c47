#include "Pipeline/IndexList.h"

#include "Tools/ByteOrder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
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

uint64_t Differences(const uint8_t* left, const uint8_t* right, size_t from, size_t to)
{
    uint64_t differences = 0;
    for (; from + sizeof(uint64_t) <= to; from += sizeof(uint64_t))
        differences |= LoadUnaligned<uint64_t>(left + from) ^ LoadUnaligned<uint64_t>(right + from);
    for (; from < to; ++from)
        differences |= left[from] ^ right[from];
    return differences;
}

/// Whether `frame` can share `shared`. For every frame, so without a copy of the frame, a call or branches.
bool Shares(const FrameInfo& shared, const FrameInfo& frame)
{
    const auto* left = reinterpret_cast<const uint8_t*>(&shared);
    const auto* right = reinterpret_cast<const uint8_t*>(&frame);
    return (Differences(left, right, 0, kOwnDataStart) | Differences(left, right, kOwnDataEnd, kOwnTimeStart) |
            Differences(left, right, kOwnTimeEnd, sizeof(FrameInfo))) == 0;
}

size_t ShareHintOf(const FrameInfo& frame)
{
    return static_cast<size_t>((frame.frametype & 3) << 3 | (frame.framesubtype & 7));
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

inline std::optional<uint32_t> CIndexList::FindShared(const FrameInfo& frame)
{
    // Most frames share with the last frame of their kind.
    uint32_t& hint = m_shareHints[ShareHintOf(frame)];
    if (hint != 0 && Shares(m_sharedFields[hint - 1], frame))
        return hint - 1;
    return SearchShared(frame, hint);
}

std::optional<uint32_t> CIndexList::SearchShared(const FrameInfo& frame, uint32_t& hint)
{
    const size_t count = m_sharedFields.size();
    for (size_t back = 1; back <= std::min(count, kSharingDistance); ++back) {
        if (Shares(m_sharedFields[count - back], frame)) {
            hint = static_cast<uint32_t>(count - back + 1);
            return hint - 1;
        }
    }
    return std::nullopt;
}

int CIndexList::AddIndex(IndexInfo& index, const FrameInfo& frame, const ExtKXAVIFrameInfo* ext)
{
    if (frame.valid != kStatusOk && frame.valid != kStatusBadChecksum && frame.valid != kStatusBadWatermark)
        return kErrBadParameter;

    const int64_t number = m_entries.Size();
    std::optional<uint32_t> shared = FindShared(frame);
    if ((!shared || !m_entries.HasRoom() || KeepsExtInfo(frame)) && !Prepare(number, frame, ext, shared))
        return kErrOutOfMemory;
    m_entries.Append({index.bodyoffset, index.fileoffset, frame.framebodylen, frame.framedatalen, frame.timestamp,
                      frame.frameseq, frame.millisecond, *shared});
    index.fileindex = number;
    return kOk;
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
    m_shareHints[ShareHintOf(frame)] = shared + 1;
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
