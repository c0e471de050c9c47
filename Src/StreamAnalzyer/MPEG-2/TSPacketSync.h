#pragma once

#include "Pipeline/LogicData.h"
#include "StreamAnalzyer/MPEG-2/TSPacket.h"

#include <array>

namespace Tovra::Vexil {

/// Finds the packets in a transport stream. A packet is taken when the next sync byte stands where it should, or else
/// when no better start lies inside it and it continues the count of its PID.
class CTSPacketSync {
public:
    /// How a packet that is cut short is logged.
    enum class CutLog { Plain, WithLength };

    explicit CTSPacketSync(CutLog cutLog) : m_cutLog(cutLog) { m_lastCounters.fill(kNoCounter); }

    /// Moves `pos` to the next packet and gives it. With none, `pos` is the first byte that more input has to decide
    /// on. With `atEnd` there is no more input, and its end stands for a sync byte.
    std::optional<TSPacket> NextPacket(CLogicData& view, int& pos, bool atEnd)
    {
        const uint8_t* bytes = view.GetData(pos, kTSPacketSize + 1);
        if (!bytes || bytes[0] != kTSSyncByte || bytes[kTSPacketSize] != kTSSyncByte) [[unlikely]] {
            if (!Resynchronise(view, pos, atEnd))
                return std::nullopt;
            bytes = view.GetData(pos, kTSPacketSize);
        }
        return Take(TSPacket(TSPacketBytes(bytes, kTSPacketSize)));
    }

    /// NextPacket for the packet at `pos` in `bytes`, where they hold it, the byte behind it, and that byte is a sync
    /// byte. Else none, and NextPacket has to decide.
    std::optional<TSPacket> NextConfirmedPacket(ByteSpan bytes, size_t pos)
    {
        if (pos + kTSPacketSize >= bytes.size() || bytes[pos] != kTSSyncByte ||
            bytes[pos + kTSPacketSize] != kTSSyncByte)
            return std::nullopt;
        return Take(TSPacket(bytes.subspan(pos).first<kTSPacketSize>()));
    }

private:
    static constexpr uint8_t kNoCounter = 0xFF;

    TSPacket Take(TSPacket packet)
    {
        m_lastCounters[packet.Pid()] = packet.ContinuityCounter();
        return packet;
    }
    bool Resynchronise(CLogicData& view, int& pos, bool atEnd) const;
    bool ContinuesItsPid(TSPacket packet) const;

    CutLog m_cutLog;
    std::array<uint8_t, kTSPidCount> m_lastCounters;
};

} // namespace Tovra::Vexil
