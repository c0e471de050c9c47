#pragma once

// What the program-stream analyzers read alike: the pack header, the stream map's entries and types (ISO/IEC 13818-1,
// 2.5.3.3 and 2.5.4), and the private descriptors that recorders put into the map.

#include "StreamAnalzyer/MPEG-2/PESParser.h"
#include "Tools/ByteReader.h"

namespace Tovra::Vexil {

constexpr size_t kPackHeaderSize = 14;

/// With its stuffing. `pack` holds at least kPackHeaderSize bytes.
inline size_t PackHeaderLength(ByteSpan pack)
{
    return kPackHeaderSize + (pack[kPackHeaderSize - 1] & 7);
}

/// The index of the first pack start code, or `bytes.size()`.
size_t FindPackStart(ByteSpan bytes);

constexpr size_t kMapInfoLengthPos = 8;
constexpr size_t kMapInfoPos = 10;
constexpr size_t kMapCrcSize = 4;
constexpr size_t kMapEntryHeadSize = 4;

struct MapEntry {
    uint8_t stream_type;
    uint8_t elementary_stream_id;
    std::optional<ByteSpan> descriptors; ///< Empty when they run past the reader's end.
};

/// Empty when the reader does not hold the head of an entry.
std::optional<MapEntry> ReadMapEntry(CByteReader& entries);

/// The analyzers differ in the stream types they know.
enum MapDialect : uint8_t { kDialectStream = 1, kDialectFile = 2, kDialectHikFrames = 4 };

struct StreamCodec {
    int frameType = kFrameUnknown;
    int encodeType = kEncodeUnknown;
    bool isPrivate = false; ///< Only the map can tell this codec.
};

StreamCodec FindStreamCodec(uint8_t streamType, MapDialect dialect);

constexpr size_t kKXDescriptorSize = 20;

struct KXVideoDescriptor {
    int encodeType = kEncodeUnknown;
    int width = 0;
    int height = 0;
    int rate = kDefaultFrameRate;
    TimeInfo date{};
};

struct KXAudioDescriptor {
    int encodeType = kEncodeUnknown;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int channels = 0;
    TimeInfo date{};

    void Describe(FrameInfo& frame) const;
};

/// The tag and descriptor_length.
constexpr size_t kDescriptorHeadSize = 2;

constexpr uint8_t kHikStreamTag = 0x40;
constexpr uint8_t kHikVideoTag = 0x42;
constexpr uint8_t kHikAudioTag = 0x43;
constexpr size_t kHikStreamSize = 12;
constexpr size_t kHikVideoSize = 16;
constexpr size_t kHikAudioSize = 11;

struct HikVideoDescriptor {
    int width = 0;
    int height = 0;
    bool interlaced = false;
    int bFrameCount = 0;   ///< After each P frame.
    int frameInterval = 0; ///< In 90 kHz ticks.

    void DescribePicture(FrameInfo& frame) const;
    /// `frameInterval` is not 0.
    int Rate() const { return kPTSTicksPerSecond / frameInterval; }
};

struct HikAudioDescriptor {
    int sampleRate = 0;
    int bitRate = 0;
};

// Each takes the bytes from the tag on, and is empty when they are too few for its fields.
std::optional<KXVideoDescriptor> ReadKXVideoDescriptor(ByteSpan bytes);
std::optional<KXAudioDescriptor> ReadKXAudioDescriptor(ByteSpan bytes);
std::optional<TimeInfo> ReadHikStreamDate(ByteSpan bytes);
std::optional<HikVideoDescriptor> ReadHikVideoDescriptor(ByteSpan bytes);
std::optional<HikAudioDescriptor> ReadHikAudioDescriptor(ByteSpan bytes);

} // namespace Tovra::Vexil
