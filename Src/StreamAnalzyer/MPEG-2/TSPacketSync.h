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

    /// Moves `pos` to the next packet and gives its bytes. With null, `pos` is the first byte that more input has to
    /// decide on. With `atEnd` there is no more input, and its end stands for a sync byte.
    const uint8_t* NextPacket(CLogicData& view, int& pos, bool atEnd)
    {
        const uint8_t* bytes = view.GetData(pos, kTSPacketSize + 1);
        if (!bytes || bytes[0] != kTSSyncByte || bytes[kTSPacketSize] != kTSSyncByte) [[unlikely]] {
            if (!Resynchronise(view, pos, atEnd))
                return nullptr;
            bytes = view.GetData(pos, kTSPacketSize);
        }
        return Take(bytes);
    }

    /// NextPacket for the packet at `pos` in `bytes`, where they hold it, the byte behind it, and that byte is a sync
    /// byte. Else null, and NextPacket has to decide.
    const uint8_t* NextConfirmedPacket(ByteSpan bytes, size_t pos)
    {
        if (pos + kTSPacketSize >= bytes.size() || bytes[pos] != kTSSyncByte ||
            bytes[pos + kTSPacketSize] != kTSSyncByte)
            return nullptr;
        return Take(&bytes[pos]);
    }

private:
    static constexpr uint8_t kNoCounter = 0xFF;

    const uint8_t* Take(const uint8_t* bytes)
    {
        const TSPacket packet(bytes);
        m_lastCounters[packet.Pid()] = packet.ContinuityCounter();
        return bytes;
    }
    bool Resynchronise(CLogicData& view, int& pos, bool atEnd) const;
    bool ContinuesItsPid(TSPacket packet) const;

    CutLog m_cutLog;
    std::array<uint8_t, kTSPidCount> m_lastCounters;
};

} // namespace Tovra::Vexil
