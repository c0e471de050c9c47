#pragma once

#include "Support/Media.h"

#include <array>
#include <optional>

namespace Tovra::Vexil::Testing {

constexpr size_t kTsPacket = 188;

/// Writes a transport stream of one program, for what ffmpeg does not write.
class TsWriter {
public:
    static constexpr int kPmtPid = 0x1000;
    static constexpr int kProgram = 7;
    /// The PID of the first stream in the PMT; the others follow it.
    static constexpr int kFirstPid = 0x100;

    /// The PAT and the PMT.
    TsWriter& Tables(const std::vector<uint8_t>& streamTypes, const Bytes& programInfo = {});
    TsWriter& Pes(int pid, const Bytes& payload, std::optional<uint32_t> pts = std::nullopt);
    /// As many packets as the payload needs, the last one stuffed.
    TsWriter& Packets(int pid, bool unitStart, const Bytes& payload);

    const Bytes& Get() const { return m_bytes.Get(); }

private:
    void Section(int pid, uint8_t tableId, const Bytes& content);

    ByteWriter m_bytes;
    std::array<uint8_t, 0x2000> m_counters{};
};

/// A clip that ffmpeg multiplexed: H.264 with B frames, and AAC.
std::string H264TsFile();

} // namespace Tovra::Vexil::Testing
