#pragma once

#include "AVTool/HikMediaHeader.h"
#include "ESParse/ESParser.h"
#include "Pipeline/FrameLoss.h"
#include "StreamAnalzyer/MPEG-2/PSDate.h"
#include "StreamAnalzyer/MPEG-2/PSSyntax.h"
#include "Tools/ByteBuffer.h"

namespace Tovra::Vexil {

/// Frames a Hik program stream by its own conventions, without a look at the video: a picture behind a map is a key
/// frame, one behind a bare pack header a P frame, and one of PES_priority 0 a B frame.
class CMPEG2PSDemux {
public:
    class ISink {
    public:
        /// `payload` holds the frame's bytes and may be taken over.
        virtual void OnDemuxFrame(FrameInfo& frame, CByteBuffer& payload) = 0;

    protected:
        ~ISink() = default;
    };

    enum class Mode {
        Stream, ///< The flags in the PES headers delimit the frames.
        Frame   ///< The bytes of one call are one frame.
    };

    explicit CMPEG2PSDemux(ISink& owner) : m_owner(owner) {}

    void SetMediaHeader(const HikMediaInfo& info) { m_media = info; }
    /// kErrBadParameter for no bytes, kErrBufferOverflow (with nothing taken) for too many, or kErrOutOfMemory.
    int InputData(Mode mode, ByteSpan bytes);
    /// The bytes that frame mode makes of one call once a map was seen, whatever else came before.
    static int ExtractPayload(ByteSpan bytes, CByteBuffer& payload);

private:
    enum class PacketType { BFrame, PFrame, KeyFrame, Audio, Private };

    /// What the units so far have said.
    struct PSPacketInfo {
        PacketType type = PacketType::BFrame;
        uint64_t pts = 0;
        uint32_t packSequence = 0;
        int videoEncodeType = kEncodeUnknown;
        int audioEncodeType = kEncodeUnknown;
        HikVideoDescriptor video;
        HikAudioDescriptor audio;
        TimeInfo date{};
    };

    size_t Process(ByteSpan bytes);
    bool ParseUnit(ByteSpan unit);
    bool ParsePackHeader(ByteSpan header);
    bool ParsePSM(ByteSpan map);
    bool ParseHikDescriptors(CByteReader descriptors);
    bool ParsePES(ByteSpan pes);
    void AppendFrameData(ByteSpan payload);
    void EndPackets();
    void ResetFrame();
    void EmitFrame(const PSPacketInfo& info);
    bool DescribeVideo(const PSPacketInfo& info, FrameInfo& frame);
    void DescribeAudio(const PSPacketInfo& info, FrameInfo& frame) const;
    int FindRate(const PSPacketInfo& info);

    ISink& m_owner;
    Mode m_mode = Mode::Frame;
    CDeferredError m_deferredError;
    CByteBuffer m_input; ///< The unfinished unit of a stream.
    CByteBuffer m_frameBuffer;
    bool m_bBroken = false;
    bool m_bMapSeen = false;
    PSPacketInfo m_info;
    std::optional<PSPacketInfo> m_pending; ///< Of a frame that further slices may still join.
    int m_nReferenceDistance = 0;          ///< The number of the next B frame; 0 when none may follow.
    CPTSSteps m_steps;
    std::optional<HikMediaInfo> m_media;
    int m_nLastVideoEncodeType = kEncodeUnknown;
    std::unique_ptr<CESParser> m_pESParser;
};

} // namespace Tovra::Vexil
