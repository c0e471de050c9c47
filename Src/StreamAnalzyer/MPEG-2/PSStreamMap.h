#pragma once

#include "AVTool/AudioFrame.h"
#include "AVTool/HikMediaHeader.h"
#include "StreamAnalzyer/MPEG-2/PSSyntax.h"

#include <array>

namespace Tovra::Vexil {

/// What the program stream maps so far have said: the codec of each stream id, and the latest private descriptors.
class CPSStreamMap {
public:
    explicit CPSStreamMap(MapDialect dialect) : m_dialect(dialect) {}

    /// `bytes` begin at the map's start code. Gives the number to step over: only that code when the map is damaged.
    size_t ParsePSMapTable(ByteSpan bytes);

    /// Whether the packets of a start code are video, audio or neither. A codec that the map names for them becomes the
    /// current one of its kind.
    int Classify(uint32_t code);
    /// From now on the map is believed only about private video codecs.
    void IgnoreStandardVideoTypes(bool ignore) { m_bAutoDetectVideoEncodeType = ignore; }
    /// A video stream that no map has named takes the codec that the start codes of its payload show.
    void DetectVideoCodec(ByteSpan payload);
    void SetHIKMediaInfo(const HikMediaInfo& info) { m_hikMedia = info; }

    /// Plain until a private descriptor shows the variant.
    int StreamType() const { return m_nStreamType; }
    int VideoEncodeType() const { return m_nVideoEncodeType; }
    const TimeInfo& Date() const { return m_curDate; }
    const std::optional<HikVideoDescriptor>& HikVideo() const { return m_hikVideo; }
    /// Writes the codec and parameters of an audio frame that has its body. An audio stream that no map or descriptor
    /// has named takes the codec that the frame header at the start of a body shows.
    void DescribeAudio(FrameInfo& frame);

private:
    bool ParseEntries(CByteReader entries);
    void ParseDescriptors(ByteSpan bytes, uint32_t streamCode);
    size_t ParseKXDescriptor(ByteSpan bytes, uint32_t streamCode);
    void ParseHIKDescriptor(ByteSpan descriptor);
    void DescribeHikAudio(FrameInfo& frame) const;

    MapDialect m_dialect;
    bool m_bAutoDetectVideoEncodeType = false;
    std::array<std::optional<uint8_t>, 256> m_streamTypes; ///< By stream_id.
    int m_nStreamType = kStreamPS;
    int m_nVideoEncodeType = kEncodeUnknown;
    int m_nAudioEncodeType = kEncodeUnknown;
    CMpegAudioTrack m_mpegAudio;
    TimeInfo m_curDate{};
    std::optional<KXAudioDescriptor> m_kxAudio;
    std::optional<HikVideoDescriptor> m_hikVideo;
    std::optional<HikAudioDescriptor> m_hikAudio;
    std::optional<HikMediaInfo> m_hikMedia;
};

} // namespace Tovra::Vexil
