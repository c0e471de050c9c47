#pragma once

#include "StreamAnalzyer/MPEG-2/TSChnStream.h"

#include <array>
#include <bitset>
#include <map>

namespace Tovra::Vexil {

/// Turns the packets of a transport stream into frames, for both roads: reads the PAT and the PMTs, and keeps a
/// channel for each video or audio PID that they name. A table is read from its first packet alone, without its CRC.
class CTSDemuxer final : private ITSFrameSink {
public:
    explicit CTSDemuxer(ITSFrameSink& sink) : m_sink(sink) {}

    /// `filePos` is null on the stream road. kOk or kErrOutOfMemory.
    int DispatchPacket(TSPacket packet, const TSFilePos* filePos)
    {
        if (CTsChnStream* channel = m_channelOfPid[packet.Pid()]) [[likely]]
            return channel->InputPacket(packet, filePos, m_descTime);
        ReadTable(packet, filePos);
        return kOk;
    }
    /// Delivers the frames in progress, in the order of their PIDs.
    void FlushChannels();
    /// Drops the frames in progress; the programs stay known.
    void ClearChannels();

private:
    static constexpr uint16_t kPatPid = 0;

    /// The streams in the last PMT of a program.
    struct programeInfo {
        int nVideoCount = 0;
        int nAudioCount = 0;
    };

    /// Whether the PID carries the PAT or a PMT.
    bool IsTablePid(uint16_t pid) const { return pid == kPatPid || m_pmtPids.test(pid); }
    void ReadTable(TSPacket packet, const TSFilePos* filePos);
    void ParsePAT(ByteSpan section);
    void ParsePMT(ByteSpan section, uint16_t programNumber);
    void AddStream(uint16_t programNumber, uint16_t pid, TSStreamKind kind, int channelIndex);
    void OnFrame(FrameInfo& frame, CTsChnStream& channel) override;

    ITSFrameSink& m_sink;
    std::map<uint16_t, uint16_t> m_mapPmtPid;      ///< Program numbers by PMT PID.
    std::map<uint16_t, programeInfo> m_mapProgram; ///< By program number.
    std::map<uint16_t, CTsChnStream> m_mapStream;  ///< By PID.
    TimeInfo m_descTime{};

    // The maps as every packet asks them. A PID that carries a table has no channel here.
    std::bitset<kTSPidCount> m_pmtPids;
    std::array<CTsChnStream*, kTSPidCount> m_channelOfPid{};
};

} // namespace Tovra::Vexil
