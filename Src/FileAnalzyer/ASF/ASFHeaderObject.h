#pragma once

#include "AVTool/Adts.h"
#include "AVTool/RiffFormats.h"
#include "Tools/ByteReader.h"
#include "Tools/FileReader.h"

namespace Tovra::Vexil {

/// What the Header Object of an ASF file says of the packets, and of the last video and the last audio stream.
class CASFHeaderObject {
public:
    enum class Outcome { Read, Malformed, TooLarge, ReadError };

    /// Leaves the reader behind the object.
    Outcome Read(CFileReader& reader);

    uint32_t GetMinPacketSize() const { return m_minPacketSize; }
    // 0 when there is no such stream.
    int GetVideoStreamNumber() const { return m_videoStreamNumber; }
    int GetAudioStreamNumber() const { return m_audioStreamNumber; }
    int GetVideoEncodeType() const;
    ByteSpan GetVideoCodecData() const { return m_videoCodecData; }
    const std::optional<AacConfig>& GetAacConfig() const { return m_aacConfig; }

    void FillVideoInfo(FrameInfo& frame) const;
    void FillAudioInfo(FrameInfo& frame) const;

private:
    bool Parse(CByteReader children);
    bool ParseStreamProperties(CByteReader& children);
    bool ParseVideoFormat(ByteSpan typeSpecific);
    bool ParseAudioFormat(ByteSpan typeSpecific);

    uint32_t m_minPacketSize = 0;
    int m_videoStreamNumber = 0;
    int m_audioStreamNumber = 0;
    BitmapInfo m_videoFormat;
    WaveFormat m_audioFormat;
    std::vector<uint8_t> m_videoCodecData; ///< Of the first stream that has any.
    std::optional<AacConfig> m_aacConfig;
};

} // namespace Tovra::Vexil
