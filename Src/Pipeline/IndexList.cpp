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

int CIndexList::AddIndex(IndexInfo& index, const FrameInfo& frame, const ExtKXAVIFrameInfo* ext)
{
    if (frame.valid != kStatusOk && frame.valid != kStatusBadChecksum && frame.valid != kStatusBadWatermark)
        return kErrBadParameter;

    const std::lock_guard lock(m_mutex);
    const int64_t number = m_entries.Size();
    try {
        m_entries.Append({index.bodyoffset, index.fileoffset, frame.framebodylen, frame.framedatalen, frame.timestamp,
                          frame.frameseq, frame.millisecond, Share(frame)});
        if (KeepsExtInfo(frame))
            m_extEntries.push_back({number, COwnedExtInfo(ext)});
    } catch (const std::bad_alloc&) {
        m_entries.Truncate(number);
        return kErrOutOfMemory;
    }
    index.fileindex = number;
    return kOk;
}

void CIndexList::Entries::Append(const Entry& entry)
{
    if (m_count == static_cast<int64_t>(m_blocks.size()) * kBlockEntries)
        m_blocks.push_back(std::make_unique_for_overwrite<Entry[]>(kBlockEntries));
    m_blocks[m_count / kBlockEntries][m_count % kBlockEntries] = entry;
    ++m_count;
}

uint32_t CIndexList::Share(const FrameInfo& frame)
{
    // Most frames share with the last frame of their kind.
    uint32_t& hint = m_shareHints[(frame.frametype & 3) << 3 | (frame.framesubtype & 7)];
    if (hint != 0 && Shares(m_sharedFields[hint - 1], frame))
        return hint - 1;

    const size_t count = m_sharedFields.size();
    size_t shared = count;
    for (size_t back = 1; back <= std::min(count, kSharingDistance) && shared == count; ++back) {
        if (Shares(m_sharedFields[count - back], frame))
            shared = count - back;
    }
    if (shared == count) {
        FrameInfo fields = frame;
        fields.SetBody({});
        fields.SetData({});
        fields.timestamp = fields.frameseq = fields.millisecond = 0;
        m_sharedFields.push_back(fields);
    }
    hint = static_cast<uint32_t>(shared + 1);
    return static_cast<uint32_t>(shared);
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
    if (m_entries.Size() == 0)
        return kErrListEmpty;
    if (n < 0 || n >= m_entries.Size())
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
    int64_t selected = m_entries.Size();
    if (mask != kMaskAll) {
        selected = 0;
        for (int64_t i = 0; i < m_entries.Size(); ++i)
            selected += Selects(mask, m_entries[i]) ? 1 : 0;
    }
    count = static_cast<int>(selected);
    return kOk;
}

int CIndexList::GetAllIndex(int mask, IndexInfo* indexes, FrameInfo* frames, int n, int& count) const
{
    const std::lock_guard lock(m_mutex);
    count = 0;
    for (int64_t i = 0; i < m_entries.Size() && count < n; ++i) {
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
