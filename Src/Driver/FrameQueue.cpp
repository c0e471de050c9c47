/*
 * Queues frames beside indexes into a shared list of extension records, so pictures that inherit a
 * record need no copy of it.
 */
#include "Driver/FrameQueue.h"

namespace Tovra::Vexil {

void CFrameQueue::Push(const FrameInfo& frame, const ExtKXAVIFrameInfo* ext)
{
    // Taken before the append: with two records an inheriting frame gets 1, one with its own gets
    // 2. An empty list yields -1, which is kNoRecord.
    int record = HasExtInfo(frame) ? static_cast<int>(m_extRecords.size()) - 1 : kNoRecord;
    if (KeepsExtInfo(frame))
        m_extRecords.emplace_back(ext);
    if (UsesOwnExtInfo(frame))
        ++record;
    m_entries.push_back({frame, record});
}

bool CFrameQueue::Pop(FrameInfo& frame, ExtKXAVIFrameInfo& ext)
{
    if (m_next == m_entries.size())
        return false;
    const Entry& entry = m_entries[m_next++];
    frame = entry.frame;
    if (entry.extRecord != kNoRecord) {
        const COwnedExtInfo& record = m_extRecords[entry.extRecord];
        ext = UsesOwnExtInfo(frame) ? record.Get() : record.GetInherited();
    }
    return true;
}

void CFrameQueue::Clear()
{
    m_entries.clear();
    m_next = 0;
    if (m_extRecords.size() > 1)
        m_extRecords.erase(m_extRecords.begin(), m_extRecords.end() - 1);
}

} // namespace Tovra::Vexil
