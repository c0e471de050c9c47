#pragma once

#include "AVTool/AudioFrame.h"
#include "ESParse/ESParser.h"
#include "Pipeline/FrameHelper.h"
#include "StreamAnalzyer/MPEG-2/TSPacketLog.h"
#include "Tools/FrameRateEstimator.h"

namespace Tovra::Vexil {

class CTsChnStream;

/// Receives the frames of a transport stream.
class ITSFrameSink {
public:
    virtual ~ITSFrameSink() = default;
    /// `frame` points into the buffer of `channel`, which is emptied after the call.
    virtual void OnFrame(FrameInfo& frame, CTsChnStream& channel) = 0;
    /// A packet of the PAT or of a PMT, where the file road gives its place.
    virtual void OnTablePacket(TSPacket /*packet*/, const TSFilePos& /*pos*/) {}
};

/// What a stream_type of the PMT stands for.
struct TSStreamKind {
    int frameType = kFrameUnknown;
    int encodeType = kEncodeUnknown;

    bool operator==(const TSStreamKind&) const = default;
};

/// Assembles the frames of one PID. A frame ends where the next PES packet begins, for video only where that packet
/// begins a picture; PES_packet_length plays no part.
class CTsChnStream : private CFrameHelper {
public:
    /// `channelIndex` is the stream's place among the video or the audio streams of its program.
    CTsChnStream(uint16_t programNumber, uint16_t pid, int channelIndex, TSStreamKind kind, ITSFrameSink& sink);

    /// A later PMT names the PID again.
    void Update(TSStreamKind kind);
    /// With `filePos` the packet is also logged. kErrOutOfMemory costs the frame in progress.
    int InputPacket(TSPacket packet, const TSFilePos* filePos, const TimeInfo& date)
    {
        // Most packets go on with the frame in progress, which has room for them.
        if (packet.IsPlainContinuation() && m_bStarted && HasRoom(filePos != nullptr)) [[likely]] {
            std::ignore = m_frameBuffer.TryAppend(packet.Bytes().last(kTSFullPayload));
            if (filePos)
                m_packetLog.AddInRoom(packet, *filePos);
            return kOk;
        }
        return InputAnyPacket(packet, filePos, date);
    }
    /// Delivers whatever is collected.
    void FlushFrame(const TimeInfo& date);
    /// Drops the frame in progress and waits for the next PES packet.
    void Clear();

    uint16_t GetPid() const { return m_nPid; }
    /// The sink may adopt this.
    CByteBuffer& GetFrameBuffer() { return m_frameBuffer; }
    /// Exactly the packets that the frame buffer was filled from, with room in front for the tables that precede them
    /// in `framedata`.
    TSPacketLog& GetPacketLog() { return m_packetLog; }

private:
    /// A PAT and a PMT or two.
    static constexpr size_t kTableRoom = 4 * kTSPacketSize;

    void SetType(TSStreamKind kind);
    int InputAnyPacket(TSPacket packet, const TSFilePos* filePos, const TimeInfo& date);
    /// Whether one more packet would take the frame in progress past kMaxFrameSize.
    bool IsFull() const
    {
        return std::max<size_t>(m_frameBuffer.GetLength(), m_packetLog.GetLength()) > kMaxFrameSize - kTSPacketSize;
    }
    bool HasRoom(bool logged) const
    {
        return m_frameBuffer.GetCapacity() - m_frameBuffer.GetLength() >= kTSFullPayload && !IsFull() &&
               (!logged || m_packetLog.HasRoom());
    }
    /// The packet's elementary-stream bytes, where a PES packet may begin.
    ByteSpan StartUnit(TSPacket packet, const TimeInfo& date);
    void StartPes(ByteSpan front, uint32_t pts, const TimeInfo& date);
    FrameInfo BeginRecord(const TimeInfo& date) const;
    void DeliverAudio(FrameInfo frame);
    void BuildVideoFrame(const TimeInfo& date, ByteSpan next);
    FrameInfo DescribeVideo(const TimeInfo& date);
    void DeliverVideo(FrameInfo frame);
    void ResetFrame();

    ITSFrameSink& m_sink;
    uint16_t m_nProgramNumber;
    uint16_t m_nPid;
    int m_nChannelIndex;
    TSStreamKind m_kind;
    std::unique_ptr<CESParser> m_pESParser;
    CFrameRateEstimator m_rateEstimator;
    CMpegAudioTrack m_mpegAudio;
    bool m_bStarted = false;
    bool m_bGotIFrame = false;

    // The frame in progress.
    CByteBuffer m_frameBuffer;
    TSPacketLog m_packetLog{kTableRoom};
    uint32_t m_nFramePts = 0;
    size_t m_nExamined = 0;     ///< The bytes that were there at the last picture start.
    bool m_bFieldWaits = false; ///< Those bytes hold one field.
};

} // namespace Tovra::Vexil
