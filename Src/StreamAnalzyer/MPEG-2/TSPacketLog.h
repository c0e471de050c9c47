#pragma once

#include "Records/IndexInfo.h"
#include "StreamAnalzyer/MPEG-2/TSPacket.h"
#include "Tools/ByteBuffer.h"

#include <tuple>

namespace Tovra::Vexil {

/// Where a packet lies in its file.
struct TSFilePos {
    int64_t offset;
    /// From here up to the packet, the file holds only whole packets that were taken.
    int64_t runStart;
};

/// Packets as they are, and the file ranges in which they can be found again. A range begins and ends with a logged
/// packet and spans the packets of other PIDs between them, so a frame has more than one only where sync was lost.
class TSPacketLog {
public:
    /// With `frontRoom`, that many bytes of other packets can later stand in front of the logged ones without moving
    /// them.
    explicit TSPacketLog(size_t frontRoom = 0) : m_frontRoom(frontRoom) {}

    ByteSpan Bytes() const { return m_bytes.Bytes().subspan(m_front); }
    size_t GetLength() const { return m_bytes.GetLength() - m_front; }
    bool IsEmpty() const { return GetLength() == 0; }
    const std::vector<VX_POSRANGE>& Ranges() const { return m_ranges; }

    [[nodiscard]] int Add(TSPacket packet, TSFilePos pos)
    {
        if (m_bytes.IsEmpty() && m_frontRoom != 0) {
            if (const int result = m_bytes.Resize(m_frontRoom); result != kOk)
                return result;
            m_front = m_frontRoom;
        }
        if (const int result = m_bytes.Append(packet.Bytes()); result != kOk)
            return result;
        AddRange(pos);
        return kOk;
    }

    /// Whether AddInRoom may take the next packet.
    bool HasRoom() const { return !m_bytes.IsEmpty() && m_bytes.GetCapacity() - m_bytes.GetLength() >= kTSPacketSize; }

    void AddInRoom(TSPacket packet, TSFilePos pos)
    {
        std::ignore = m_bytes.TryAppend(packet.Bytes());
        AddRange(pos);
    }

    /// `packets` followed by the logged ones, all in one place; empty where the room in front is too small. It lasts
    /// until the next Add or Clear.
    ByteSpan PutInFront(ByteSpan packets)
    {
        if (packets.size() > m_front)
            return {};
        std::memcpy(m_bytes.GetData() + m_front - packets.size(), packets.data(), packets.size());
        return m_bytes.Bytes().subspan(m_front - packets.size());
    }

    void Clear()
    {
        m_bytes.Reset();
        m_front = 0;
        m_ranges.clear();
    }

private:
    void AddRange(TSFilePos pos)
    {
        if (m_ranges.empty() || m_ranges.back().end + 1 < pos.runStart)
            m_ranges.push_back({.start = pos.offset});
        m_ranges.back().end = pos.offset + kTSPacketSize - 1;
    }

    size_t m_frontRoom;
    CByteBuffer m_bytes; ///< From `m_front` on, the packets.
    size_t m_front = 0;
    std::vector<VX_POSRANGE> m_ranges;
};

} // namespace Tovra::Vexil
