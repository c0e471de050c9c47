#pragma once

// Finds and measures one frame of the audio codecs that program streams carry.

#include "AVTool/Adts.h"
#include "AVTool/MpegAudio.h"
#include "Records/FrameInfo.h"

#include <optional>
#include <variant>

namespace Tovra::Vexil {

enum PS_AUDIO_TYPE : int {
    PS_AUDIO_UNKNOWN = 0,
    PS_AUDIO_AAC = 1,
    PS_AUDIO_MPEG = 2,
    PS_AUDIO_G7221 = 5,
    PS_AUDIO_G7231 = 6,
    PS_AUDIO_G726 = 7,
    PS_AUDIO_G729 = 8,
    PS_AUDIO_MAX = 9
};

enum class AudioStatus { Found = 0, NeedMoreData = -1, Unsupported = -2, Invalid = -3 };

// G.722.1, G.726 and G.729 frames have no header, so the caller has to state their mode.

struct G7221Params {
    int bandwidth; ///< In Hz.
    int bitRate;
};

struct G726Params {
    int bitRate;
    int unitCount;       ///< The groups of eight samples that a frame holds at least.
    int bitsPerCode = 0; ///< Written by the parser.
};

struct G729Params {
    int bitRate;
};

/// The two low bits of a G.723.1 frame's first byte, each in its place.
struct G7231Header {
    uint8_t vadFlag;
    uint8_t rateFlag;
};

struct PS_AUDIO_INFO {
    ByteSpan frame;
    int sample_rate = 0;
    int bit_rate = 0;
    int channels = 0;
    int bits_per_sample = 0;
    AudioStatus status = AudioStatus::Found;
    /// Takes the parameters of a codec without a header in, and brings the header of any other out.
    std::variant<std::monostate, AdtsHeader, MpegAudioHeader, G7221Params, G7231Header, G726Params, G729Params>
        priv_info;
};

/// Gives the number of bytes up to the end of the frame found, or all of them when there is none. The parameters of an
/// MPEG audio frame are written even when the frame is cut short. For a type without a parser the data is one frame.
size_t ParseAudioFrame(ByteSpan data, int audioType, PS_AUDIO_INFO& info);

/// The codec of an ADTS frame that a payload begins with, or of the first MPEG audio frame in it, where the header
/// behind that frame agrees or, for a frame at the start, the payload ends with it; kEncodeUnknown for anything else.
int ProbeAudioCodec(ByteSpan payload);

/// Describes the frames of a stream that its container calls MPEG audio, which may be of any layer: by the first header
/// of a payload that the next header confirms. A payload without one takes what the last one said, so that packets
/// that begin inside a frame, as DVD and other muxers write them, get neither a false syncword's values nor none.
class CMpegAudioTrack {
public:
    /// Writes the encode type (layer III or the others), the bit rate, the sample rate, the sample size and the
    /// channels; a stream that has shown no header yet leaves the frame as it is.
    void Describe(ByteSpan payload, FrameInfo& frame);

private:
    std::optional<MpegAudioHeader> m_last;
};

constexpr bool IsMpegAudio(int encodeType)
{
    return encodeType == kEncodeMP2 || encodeType == kEncodeMP3;
}

} // namespace Tovra::Vexil
