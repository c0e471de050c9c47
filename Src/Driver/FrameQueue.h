#pragma once

#include "Pipeline/KxavRecords.h"

namespace Tovra::Vexil {

/// The frames that wait to be fetched, with the extension record that applies to each. Once warm it allocates only for
/// records that carry descriptor data.
class CFrameQueue {
public:
    void Push(const FrameInfo& frame, const ExtKXAVIFrameInfo* ext);
    /// False, with both records untouched, when the queue is empty. `ext` is written only if a record applies.
    bool Pop(FrameInfo& frame, ExtKXAVIFrameInfo& ext);
    /// Drops the frames, and all extension records but the last: the pictures still to come inherit that one.
    void Clear();

private:
    static constexpr int kNoRecord = -1;

    struct Entry {
        FrameInfo frame;
        int extRecord;
    };

    std::vector<Entry> m_entries;
    size_t m_next = 0;
    std::vector<COwnedExtInfo> m_extRecords;
};

} // namespace Tovra::Vexil
