#pragma once

#include "Pipeline/StreamAnalzyer.h"
#include "StreamAnalzyer/RTP/RTPMediaContainer.h"

namespace Tovra::Vexil {

/// What the session description says of the audio; the packets do not.
struct RTPAudioFormat {
    int32_t sampleRate;
    int32_t channels;
};

/// Unpacks AAC (RFC 3640) into ADTS, MPEG audio (RFC 2250) and plain samples. Each packet is one frame, but for a frame
/// cut over several packets, which is gathered whole first.
class CRTPAudioContainer : public CRTPMediaContainer {
public:
    static bool Accepts(int encodeType);

    explicit CRTPAudioContainer(int encodeType) : m_nEncodeType(encodeType) {}

    /// The bytes of the frame go into `copies`. kOk or kErrOutOfMemory.
    int InputPacket(const RTPPacket& packet, RTPAudioFormat format, CBlockList& copies, IFrameCallBack& sink);
    /// Also forgets the access unit whose fragments are being gathered.
    void Clear() override;

private:
    /// A frame that came in part; the first fragment's packet gives its time stamp.
    struct FragmentedUnit {
        uint32_t timestamp;
        uint16_t nextSequence;
        size_t size;
    };

    /// A packet's share of a frame that may come in fragments of one time stamp. RFC 3640 gives the size of the whole
    /// frame with each fragment; RFC 2250 gives where each fragment stands, and the frame's own header its size.
    struct Fragment {
        ByteSpan bytes;
        size_t unitSize;              ///< Of the whole frame; a later fragment with an offset need not tell.
        std::optional<size_t> offset; ///< Of the bytes in the frame, when the payload gives it.
    };

    void UnpackAac(const RTPPacket& packet, RTPAudioFormat format);
    void UnpackMpegAudio(const RTPPacket& packet);
    /// The frame that is whole with this fragment, or that the packet holds whole; valid until the next packet.
    std::optional<ByteSpan> GatherUnit(const RTPPacket& packet, const Fragment& fragment, size_t maxUnitSize);
    bool ContinuesUnit(const RTPPacket& packet, const Fragment& fragment) const;
    void DropFragments(const RTPPacket& packet);
    void AppendAdtsFrame(ByteSpan accessUnit, RTPAudioFormat format);
    void BuildAudioFrame(const RTPPacket& packet, RTPAudioFormat format, CBlockList& copies, IFrameCallBack& sink);
    uint32_t NextTimestamp(const RTPPacket& packet, int sampleRate);

    int m_nEncodeType;
    double m_lastDurationMs = 0; ///< Of the last delivered frame; 0 when its codec does not tell.
    bool m_b90kHzClock = false;
    std::optional<FragmentedUnit> m_fragmentedUnit;
    CByteBuffer m_unitFragments; ///< Of m_fragmentedUnit, which is never larger than one frame of its codec.
};

} // namespace Tovra::Vexil
