#pragma once

#include "AVTool/Adts.h"
#include "AVTool/RiffFormats.h"
#include "Tools/ByteReader.h"
#include "Tools/FileReader.h"

namespace Tovra::Vexil {

/// What the Header Object of an ASF file says of the packets, of the last video stream and of each audio stream.
class CASFHeaderObject {
public:
    enum class Outcome { Read, Malformed, TooLarge, ReadError };

    /// Leaves the reader behind the object.
    Outcome Read(CFileReader& reader);

    uint32_t GetMinPacketSize() const { return m_minPacketSize; }
    // 0 when there is no such stream.
    int GetVideoStreamNumber() const { return m_videoStreamNumber; }
    int GetVideoEncodeType() const;
    ByteSpan GetVideoCodecData() const { return m_videoCodecData; }

    /// Audio streams are numbered 0, 1, ... in the order the header lists them; `macurchannel` carries the number.
    size_t GetAudioStreamCount() const { return m_audioStreams.size(); }
    /// Of the stream that payloads of `streamNumber` belong to, if it is an audio stream.
    std::optional<uint8_t> FindAudioStream(int streamNumber) const;
    /// Of the audio stream that `frame.macurchannel` names.
    const std::optional<AacConfig>& GetAacConfig(const FrameInfo& frame) const;

    void FillVideoInfo(FrameInfo& frame) const;
    void FillAudioInfo(FrameInfo& frame, uint8_t audioStream) const;

private:
    bool Parse(CByteReader children);
    bool ParseStreamProperties(CByteReader& children);
    bool ParseVideoFormat(ByteSpan typeSpecific);
    bool ParseAudioFormat(ByteSpan typeSpecific, int streamNumber);

    struct AudioStream {
        int number;
        WaveFormat format;
        std::optional<AacConfig> aacConfig;
    };

    uint32_t m_minPacketSize = 0;
    int m_videoStreamNumber = 0;
    BitmapInfo m_videoFormat;
    std::vector<uint8_t> m_videoCodecData; ///< Of the first stream that has any.
    std::vector<AudioStream> m_audioStreams;
};

} // namespace Tovra::Vexil
