/*
 * Finds the next packet when a sync byte is missing at the expected place or one packet later.
 * Resynchronise goes from sync byte to sync byte and accepts a candidate confirmed by its
 * successor. Otherwise it prefers a confirmed packet inside the candidate, and failing that it
 * asks the continuity counter. The counters are only read here; Take records them for each packet
 * given out.
 */
#include "StreamAnalzyer/MPEG-2/TSPacketSync.h"

#include "Tools/ByteSearch.h"
#include "Tools/Log.h"

namespace Tovra::Vexil {
namespace {

size_t FindSyncByte(ByteSpan bytes)
{
    return FindByte(bytes, kTSSyncByte);
}

bool IsConfirmed(const CLogicData& view, int pos, bool atEnd)
{
    const int next = pos + kTSPacketSize;
    return view.GetByte(pos) == kTSSyncByte && (view.GetByte(next) == kTSSyncByte || (atEnd && next == view.GetSize()));
}

/// The distance to a confirmed packet that begins inside the one at `pos`.
std::optional<int> FindPacketInside(const CLogicData& view, int pos, bool atEnd)
{
    // The farthest start tried lies 187 bytes in, and its check reads the byte at 187 + 188 = 375.
    // That is why the caller waits for 376 bytes unless the input ends.
    for (int distance = 1; distance < kTSPacketSize; ++distance) {
        if (IsConfirmed(view, pos + distance, atEnd))
            return distance;
    }
    return std::nullopt;
}

} // namespace

bool CTSPacketSync::Resynchronise(CLogicData& view, int& pos, bool atEnd) const
{
    for (;;) {
        pos = view.Find(pos, 1, FindSyncByte).value_or(view.GetSize());
        if (IsConfirmed(view, pos, atEnd))
            return true;
        // A doubtful packet waits for all the bytes that can speak against it, so that chunking decides nothing.
        if (!view.HasRange(pos, atEnd ? kTSPacketSize : 2 * kTSPacketSize))
            return false;

        if (const std::optional<int> distance = FindPacketInside(view, pos, atEnd)) {
            if (m_cutLog == CutLog::WithLength)
                VX_LOG(kLogWarning, "Ts Packet is not full %d \n", *distance);
            else
                VX_LOG(kLogWarning, "Ts Packet is not full\n");
            pos += *distance;
        } else if (ContinuesItsPid(TSPacket(TSPacketBytes(view.GetData(pos, kTSPacketSize), kTSPacketSize)))) {
            return true;
        } else {
            ++pos;
        }
    }
}

bool CTSPacketSync::ContinuesItsPid(TSPacket packet) const
{
    const uint8_t last = m_lastCounters[packet.Pid()];
    if (last == kNoCounter) {
        VX_LOG(kLogWarning, "Ts Packet Unknown PID:%d\n", packet.Pid());
        return false;
    }
    // The counter wraps at 16, so 15 is followed by 0. A packet that repeats the last count is
    // refused too.
    if (packet.ContinuityCounter() != ((last + 1) & kTSCounterMask)) {
        VX_LOG(kLogWarning, "Ts Packet Not continue\n");
        return false;
    }
    return true;
}

} // namespace Tovra::Vexil
