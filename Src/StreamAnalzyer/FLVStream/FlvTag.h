#pragma once

// The tags of the FLV format (Adobe Flash Video File Format 10.1, annex E), and the form in which their payloads are
// handed out. The parse and the reads by index both go through here.

#include "AVTool/Adts.h"
#include "Tools/ByteBuffer.h"

namespace Tovra::Vexil::Flv {

constexpr int kTagHeaderSize = 11;
constexpr int kPreviousTagSizeLength = 4;

// TagType
constexpr uint8_t kTagAudio = 8;
constexpr uint8_t kTagVideo = 9;
constexpr uint8_t kTagScript = 18;

// CodecID
constexpr int kCodecSorenson = 2;
constexpr int kCodecAvc = 7;
constexpr int kCodecMpeg4 = 9;

constexpr int kSoundFormatAac = 10;

// The bytes of the tag data before the payload.
constexpr size_t kPlainHeaderSize = 1;
constexpr size_t kAacHeaderSize = 2;
constexpr size_t kAvcHeaderSize = 5;

constexpr size_t kNalLengthSize = 4;

struct TagHeader {
    uint8_t type;
    uint32_t dataSize;
    uint32_t timestamp;
};

/// Empty when the kTagHeaderSize bytes are no tag header.
std::optional<TagHeader> ReadTagHeader(const uint8_t* bytes);

constexpr int CodecId(ByteSpan videoData)
{
    return videoData[0] & 0x0F;
}

/// Every other FrameType is treated as a key frame.
constexpr bool IsInterFrame(ByteSpan videoData)
{
    return videoData[0] >> 4 == 2;
}

constexpr int SoundFormat(ByteSpan audioData)
{
    return audioData[0] >> 4;
}

/// What the tags before a frame have said about its codec. It is cheap to copy.
struct CodecState {
    /// In start-code form; null before the first AVC sequence header.
    std::shared_ptr<const std::vector<uint8_t>> parameterSets;
    AacConfig aacConfig{.objectType = 0};
    /// Some devices put start codes where the lengths belong.
    bool hasStartCodes = false;

    bool operator==(const CodecState&) const = default;
};

/// Takes the first parameter set of each kind from an AVCDecoderConfigurationRecord, unless it is malformed.
void ParseAvcSequenceHeader(ByteSpan record, CodecState& state);

/// The data of one tag.
struct TagData {
    ByteSpan bytes;
    /// Where the payload may be made in place: `bytes`, behind any bytes in front of them that are free to overwrite
    /// too. Empty where the data must stay as it is.
    std::span<uint8_t> rewritable;
};

/// Gives `frame` the payload in the data of an audio or video tag: H.264 with start codes and AAC with an ADTS header,
/// made in place where the data is rewritable and has the room, else in `copies`, and any other where it lies.
/// kErrBadParameter for data that holds none.
[[nodiscard]] int ExtractPayload(uint8_t tagType, const TagData& data, const CodecState& state, CBlockList& copies,
                                 FrameInfo& frame);

/// What ExtractPayload may add in front of a payload.
size_t MaxGrowth(const CodecState& state);

} // namespace Tovra::Vexil::Flv
