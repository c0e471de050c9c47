#pragma once

#include "FileAnalzyer/MP4/Box.h"

#include <vector>

namespace Tovra::Vexil {

enum class TrackKind { kUnknown = -1, kVideo, kAudio, kHint };

/// The first entry of a track's sample description. What a damaged box does not give stays 0.
class CStsdBox {
public:
    void Parse(const Box& box, TrackKind kind);

    int GetEncodeType() const { return m_encodeType; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetSampleRate() const { return m_sampleRate; }
    int GetBitsPerSample() const { return m_bitsPerSample; }
    int GetChannels() const { return m_channels; }
    /// The parameter sets of H.264 and H.265, each behind a start code; otherwise the DecoderSpecificInfo.
    ByteSpan GetCodecData() const { return m_codecData; }
    /// The bytes of the packets that hold so many sound samples; empty when the entry does not describe its packets.
    std::optional<uint64_t> GetPackedSize(uint32_t sampleCount) const;

private:
    void ParseVisualEntry(CByteReader reader);
    void ParseAudioEntry(CByteReader reader);
    void GetAVCCInfo(const Box& box);
    void GetHVCCInfo(const Box& box);
    bool AppendNalUnits(CByteReader& reader, int count, const char* recordName);

    int m_encodeType = kEncodeUnknown;
    int m_width = 0;
    int m_height = 0;
    int m_sampleRate = 0;
    int m_bitsPerSample = 0;
    int m_channels = 0;
    uint32_t m_samplesPerPacket = 0;
    uint32_t m_packetSize = 0;
    std::vector<uint8_t> m_codecData;
};

} // namespace Tovra::Vexil
