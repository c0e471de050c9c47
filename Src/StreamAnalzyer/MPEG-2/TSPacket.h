#pragma once

// The transport packet of ISO/IEC 13818-1 2.4.3.2.

#include "StreamAnalzyer/MPEG-2/PESParser.h"
#include "Tools/ByteOrder.h"

#include <algorithm>
#include <optional>
#include <span>

namespace Tovra::Vexil {

constexpr int kTSPacketSize = 188;
constexpr uint8_t kTSSyncByte = 0x47;
constexpr int kTSPidCount = 0x2000;
constexpr int kTSCounterMask = 0x0F;
/// The payload of a packet without adaptation field.
constexpr size_t kTSFullPayload = kTSPacketSize - 4;

/// A 13-bit PID, as packets and tables hold it.
inline uint16_t LoadPid(const uint8_t* bytes)
{
    return LoadBE16(bytes) % kTSPidCount;
}

/// What one packet adds to the elementary stream of its PID.
struct TSElementaryData {
    ByteSpan bytes;
    std::optional<uint32_t> pesPts; ///< Set when a PES packet begins here: its time stamp, or 0.
};

using TSPacketBytes = std::span<const uint8_t, kTSPacketSize>;

/// A view of one packet.
class TSPacket {
public:
    explicit TSPacket(TSPacketBytes bytes) : m_bytes(bytes) {}

    TSPacketBytes Bytes() const { return m_bytes; }
    bool StartsUnit() const { return (m_bytes[1] & kUnitStartBit) != 0; }
    uint16_t Pid() const { return LoadPid(&m_bytes[1]); }
    uint8_t ContinuityCounter() const { return m_bytes[3] & kTSCounterMask; }
    /// Nothing but kTSFullPayload bytes of payload, which begin no unit: the packet that comes most.
    bool IsPlainContinuation() const
    {
        return (m_bytes[1] & kUnitStartBit) == 0 && (m_bytes[3] & (kAdaptationFieldBit | kPayloadBit)) == kPayloadBit;
    }

    ByteSpan GetPayload() const
    {
        if ((m_bytes[3] & kPayloadBit) == 0)
            return {};
        const ByteSpan rest = m_bytes.subspan<kHeaderSize>();
        return m_bytes[3] & kAdaptationFieldBit ? Behind(rest, 1 + rest[0]) : rest;
    }

    /// The payload from where pointer_field says that a table section begins. Empty where none begins: the rest of a
    /// section that began in an earlier packet is no table of its own.
    ByteSpan GetSection() const
    {
        const ByteSpan payload = GetPayload();
        return StartsUnit() && !payload.empty() ? Behind(payload, 1 + payload[0]) : ByteSpan();
    }

    /// A payload that claims to begin a PES packet and does not counts as more of the last one.
    TSElementaryData GetElementaryData() const
    {
        const ByteSpan payload = GetPayload();
        if (StartsUnit() && payload.size() >= kMinPESStart && LoadBE24(payload.data()) == 1) {
            const PESHeader header = *ReadPESHeader(payload, PESMarkers::Check);
            return {Behind(payload, header.headerLength), static_cast<uint32_t>(header.pts.value_or(0))};
        }
        return {payload, std::nullopt};
    }

private:
    static constexpr size_t kHeaderSize = 4;
    static constexpr uint8_t kUnitStartBit = 0x40;
    static constexpr uint8_t kAdaptationFieldBit = 0x20;
    static constexpr uint8_t kPayloadBit = 0x10;
    /// A shorter payload is no PES start, whatever its first bytes are.
    static constexpr size_t kMinPESStart = 12;

    static ByteSpan Behind(ByteSpan bytes, size_t count) { return bytes.subspan(std::min(count, bytes.size())); }

    TSPacketBytes m_bytes;
};

} // namespace Tovra::Vexil
