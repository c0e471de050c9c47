#pragma once

#include "Pipeline/FrameLoss.h"
#include "Tools/ByteBuffer.h"

#include <optional>

namespace Tovra::Vexil {

/// The fixed header of RFC 3550 5.1, and the payload without CSRC list, header extension and padding.
struct RTPPacket {
    int payloadType;
    bool marker;
    uint16_t sequence;
    uint32_t timestamp;
    ByteSpan payload; ///< Empty also when the lengths in the packet do not add up.
};

/// Empty for less than a fixed header, and for any version but 2.
std::optional<RTPPacket> ParseRtpHeader(ByteSpan bytes);

/// What each container is told for itself; a new one starts with zeros.
struct RTPContainerSettings {
    int32_t channelCount = 0;
    int32_t channelId = 0;
    int32_t discard = 0; ///< 1 drops the frames that lost a packet.
    int32_t deinterlace = 0;
    int32_t frameRate = 0;
};

/// Gathers the payloads of one RTP stream into frames, and watches its sequence numbers.
class CRTPMediaContainer {
public:
    RTPContainerSettings settings;

    virtual ~CRTPMediaContainer() = default;

    /// Forgets the frame in progress and the last sequence number.
    virtual void Clear();

protected:
    /// The clock of all video formats and of MPEG audio (RFC 3551).
    static constexpr int kTicksPerMs = 90;
    /// The header that RFC 2250 puts before MPEG video and audio.
    static constexpr size_t kMpegHeaderSize = 4;

    /// What the next frame's time stamp is measured from.
    struct Delivery {
        uint32_t frameCounter;
        uint32_t rtpTimestamp;
        uint32_t timestampMs;
    };

    /// False for a packet without a payload, which costs the frame in progress.
    bool AcceptPacket(const RTPPacket& packet);
    void AppendPayload(ByteSpan bytes);
    void AppendMpegPayload(ByteSpan payload);
    bool HasGathered() const { return !m_frameBuffer.IsEmpty() || m_bOverflow; }
    /// Counts a frame end. False, with the bytes dropped, when the frame is not to be delivered.
    bool EndFrame();
    /// Gives `frame` the gathered bytes, which `copies` keeps from now on, and the fields common to both kinds.
    [[nodiscard]] bool TakeFrame(FrameInfo& frame, CBlockList& copies);
    void NoteDelivery(const FrameInfo& frame, const RTPPacket& packet);
    /// The ticks since the last delivered frame; a time stamp below that frame's counts one less.
    int32_t TicksSinceDelivery(const RTPPacket& packet) const;
    /// kErrOutOfMemory, once, after bytes could not be kept.
    int TakeResult() { return m_deferredError.Take(); }
    void NoteOutOfMemory() { m_deferredError.Note(kErrOutOfMemory); }
    /// For a frame that is given up before its end: a loss seen while it was gathered does not reach the next one.
    void ForgetLoss() { m_bLoss = false; }

    CByteBuffer m_frameBuffer;
    uint32_t m_nFrameCounter = 0;
    std::optional<Delivery> m_lastDelivery;
    bool m_bGapSinceDelivery = false;

private:
    void ReleaseBuffer();

    uint16_t m_nLastSequence = 0;
    bool m_bLoss = false;
    bool m_bOverflow = false; ///< The frame in progress could not be held; the rest of it is passed over.
    CDeferredError m_deferredError;
};

} // namespace Tovra::Vexil
