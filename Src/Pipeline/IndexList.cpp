#include "Pipeline/IndexList.h"

#include <algorithm>
#include <new>

namespace Tovra::Vexil {
namespace {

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

    const CVXAutoMutexLock lock(m_mutex);
    const auto number = static_cast<int64_t>(m_entries.size());
    FileIndexInfo entry{index, frame};
    entry.index.fileindex = number;
    entry.frame.framedata = entry.frame.framebody = nullptr;
    try {
        m_entries.push_back(entry);
        if (KeepsExtInfo(frame))
            m_extEntries.push_back({number, COwnedExtInfo(ext)});
    } catch (const std::bad_alloc&) {
        m_entries.resize(number);
        return kErrOutOfMemory;
    }
    index.fileindex = number;
    return kOk;
}

int CIndexList::GetIndex(int64_t n, IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext) const
{
    const CVXAutoMutexLock lock(m_mutex);
    if (m_entries.empty())
        return kErrListEmpty;
    if (n < 0 || n >= std::ssize(m_entries))
        return kErrNoSuchIndex;

    index = m_entries[n].index;
    frame = m_entries[n].frame;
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
    const CVXAutoMutexLock lock(m_mutex);
    const auto selected = [mask](const FileIndexInfo& entry) { return MatchMask(entry.frame, mask); };
    count = static_cast<int>(mask == kMaskAll ? std::ssize(m_entries) : std::ranges::count_if(m_entries, selected));
    return kOk;
}

int CIndexList::GetAllIndex(int mask, IndexInfo* indexes, FrameInfo* frames, int n, int& count) const
{
    const CVXAutoMutexLock lock(m_mutex);
    count = 0;
    for (auto entry = m_entries.begin(); entry != m_entries.end() && count < n; ++entry) {
        if (!MatchMask(entry->frame, mask))
            continue;
        if (indexes)
            indexes[count] = entry->index;
        if (frames)
            frames[count] = entry->frame;
        ++count;
    }
    return kOk;
}

} // namespace Tovra::Vexil
