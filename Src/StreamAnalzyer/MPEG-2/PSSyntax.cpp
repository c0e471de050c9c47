/*
 * Decodes the small structures that the program stream analyzers share: pack start codes, map
 * entries, stream types and private descriptors. The functions keep no state. A descriptor reader
 * first checks that the whole fixed size is there, then reads its fields in stored order from a
 * fixed position, so the order of the initialisers is part of the format.
 */
#include "StreamAnalzyer/MPEG-2/PSSyntax.h"

#include "ESParse/StartCode.h"
#include "StreamAnalzyer/MPEG-2/PESParser.h"
#include "Tools/BitReader.h"
#include "Tools/Time.h"

namespace Tovra::Vexil {
namespace {

constexpr uint8_t kPackWalkers = kDialectStream | kDialectFile;
// Rows hold a mask of dialects, which are single bits: 1, 2 and 4. This one is 7 and matches each
// of them.
constexpr uint8_t kAllDialects = kPackWalkers | kDialectHikFrames;

struct StreamTypeRow {
    uint8_t streamType;
    uint8_t dialects;
    StreamCodec codec;
};

// The first row that matches both type and dialect wins. Type 0x80 is SVAC for kDialectStream,
// while kDialectHikFrames finds no row and gets an unknown codec.
constexpr StreamTypeRow kStreamTypes[] = {
    {0x02, kAllDialects, {kFrameVideo, kEncodeMPEG2}},
    {0x10, kAllDialects, {kFrameVideo, kEncodeMPEG4}},
    {0x1B, kAllDialects, {kFrameVideo, kEncodeH264}},
    {0x24, kAllDialects, {kFrameVideo, kEncodeH265}},
    {0x80, kPackWalkers, {kFrameVideo, kEncodeSVAC}},
    {0xB0, kAllDialects, {kFrameVideo, kEncodeHikPrivate, true}},
    {0xB1, kPackWalkers, {kFrameVideo, kEncodeJPEG, true}},
    {0x03, kAllDialects, {kFrameAudio, kEncodeMP2}},
    {0x04, kAllDialects, {kFrameAudio, kEncodeMP2}},
    {0x0F, kAllDialects, {kFrameAudio, kEncodeAAC}},
    {0x90, kAllDialects, {kFrameAudio, kEncodeG711A}},
    {0x91, kAllDialects, {kFrameAudio, kEncodeG711U}},
    {0x92, kAllDialects, {kFrameAudio, kEncodeG722}},
    {0x93, kDialectHikFrames, {kFrameAudio, kEncodeG723}},
    {0x96, kDialectStream, {kFrameAudio, kEncodeG726At32}},
    {0x99, kDialectHikFrames, {kFrameAudio, kEncodeG729}},
    {0x9C, kDialectStream, {kFrameAudio, kEncodePCM8}},
};

/// A KXES descriptor stores its picture size and audio parameters with this added.
constexpr uint32_t kKXFieldOffset = 0x5826;
constexpr size_t kKXCodecPos = 6;
constexpr size_t kKXDatePos = 16;

// Undoes the offset modulo 2^width: a stored 0x5FA6 gives 1920, and with 16 bits a stored 0x0010
// wraps to 0xA7EA. `width` must be 1 to 32, as 0 would shift by the full 32 bits.
int ReadKXField(BitReader& bits, int width)
{
    const uint32_t value = bits.ReadBits(width) - kKXFieldOffset;
    return static_cast<int>(value & UINT32_MAX >> (32 - width));
}

// The code is the index: 8 is H.264 and 12 is H.265. Gaps in the table give 0, and codes from 13
// on give kEncodeUnknown.
int KXVideoEncodeType(uint32_t code)
{
    constexpr int kTypeOfCode[] = {0, kEncodeMPEG4, kEncodeH264Dvr, 0, 0, kEncodeJPEG, 0, 0, kEncodeH264, 0,
                                   0, kEncodeSVAC,  kEncodeH265};
    return code < std::size(kTypeOfCode) ? kTypeOfCode[code] : kEncodeUnknown;
}

int ReadInt(BitReader& bits, int width)
{
    return static_cast<int>(bits.ReadBits(width));
}

} // namespace

size_t FindPackStart(ByteSpan bytes)
{
    for (const ESUnit unit : ESUnits(bytes)) {
        if (StartCodeWord(unit.code) == kPackStartCode)
            return unit.pos;
    }
    return bytes.size();
}

std::optional<MapEntry> ReadMapEntry(CByteReader& entries)
{
    const uint8_t* head = entries.Take(kMapEntryHeadSize);
    if (!head)
        return std::nullopt;
    // The head 1B E0 00 06 gives type 0x1B, id 0xE0 and six bytes of descriptors. Taking them
    // moves the reader to the next entry.
    return MapEntry{head[0], head[1], entries.TakeSpan(LoadBE16(head + 2))};
}

StreamCodec FindStreamCodec(uint8_t streamType, MapDialect dialect)
{
    for (const StreamTypeRow& row : kStreamTypes) {
        if (row.streamType == streamType && (row.dialects & dialect) != 0)
            return row.codec;
    }
    return {};
}

void KXAudioDescriptor::Describe(FrameInfo& frame) const
{
    frame.encodetype = encodeType;
    frame.samplespersec = sampleRate;
    frame.bitspersample = bitsPerSample;
    frame.channels = channels;
}

void HikVideoDescriptor::DescribePicture(FrameInfo& frame) const
{
    frame.width = width;
    frame.height = height;
    // Only a set flag is a statement about the picture; a clear one is passed on as unknown.
    frame.deinterlace = interlaced ? 0 : kDeinterlaceUnknown;
}

std::optional<KXVideoDescriptor> ReadKXVideoDescriptor(ByteSpan bytes)
{
    if (bytes.size() < kKXDescriptorSize)
        return std::nullopt;
    BitReader bits(bytes.subspan(kKXCodecPos));
    // Braced initialisers run from left to right, so the codec, width and height come from bytes 6
    // to 11. The date is loaded by position, as little-endian, and does not move `bits`, which
    // goes on at byte 12 with the rate.
    KXVideoDescriptor video{.encodeType = KXVideoEncodeType(bits.ReadBits(16)),
                            .width = ReadKXField(bits, 16),
                            .height = ReadKXField(bits, 16),
                            .date = PackedTimeToDate(LoadLE32(&bytes[kKXDatePos]))};
    const int numerator = ReadInt(bits, 16);
    // Integer division cuts the rate: 30000 over 1001 gives 29. A zero divisor leaves
    // kDefaultFrameRate.
    if (const int divisor = ReadInt(bits, 16); divisor != 0)
        video.rate = numerator / divisor;
    return video;
}

std::optional<KXAudioDescriptor> ReadKXAudioDescriptor(ByteSpan bytes)
{
    if (bytes.size() < kKXDescriptorSize)
        return std::nullopt;
    BitReader bits(bytes.subspan(kKXCodecPos));
    // Unlike the video code, the audio code is used as the encode type without a table. It is also
    // stored without the offset.
    return KXAudioDescriptor{.encodeType = ReadInt(bits, 16),
                             .sampleRate = ReadKXField(bits, 32),
                             .bitsPerSample = ReadKXField(bits, 16),
                             .channels = ReadKXField(bits, 16),
                             .date = PackedTimeToDate(LoadLE32(&bytes[kKXDatePos]))};
}

std::optional<TimeInfo> ReadHikStreamDate(ByteSpan bytes)
{
    constexpr size_t kDatePos = 6;
    // It drops bit 8 as well, but dates that callers have stored were made with it.
    constexpr int kMillisecondMask = 0x2FF;
    if (bytes.size() < kHikStreamSize)
        return std::nullopt;
    BitReader bits(bytes.subspan(kDatePos));
    // The fields take 45 bits from byte 6 on, which fits the 12 bytes checked above. A year byte
    // of 0x18 means 2024.
    return TimeInfo{.year = 2000 + ReadInt(bits, 8),
                    .month = ReadInt(bits, 4),
                    .day = ReadInt(bits, 5),
                    .hour = ReadInt(bits, 5),
                    .minute = ReadInt(bits, 6),
                    .second = ReadInt(bits, 6),
                    .millisecond = ReadInt(bits, 11) & kMillisecondMask};
}

std::optional<HikVideoDescriptor> ReadHikVideoDescriptor(ByteSpan bytes)
{
    constexpr size_t kWidthPos = 6;
    constexpr size_t kIntervalPos = 13;
    if (bytes.size() < kHikVideoSize)
        return std::nullopt;
    BitReader bits(bytes.subspan(kWidthPos));
    // The interval is the upper 23 bits of bytes 13 to 15: 00 1C 20 is 7200, halved to 3600 ticks,
    // or 25 frames a second. It may come out as 0, which has to be ruled out before Rate is
    // called.
    return HikVideoDescriptor{.width = ReadInt(bits, 16),
                              .height = ReadInt(bits, 16),
                              .interlaced = ReadInt(bits, 1) != 0,
                              .bFrameCount = ReadInt(bits, 2),
                              .frameInterval = static_cast<int>(LoadBE24(&bytes[kIntervalPos]) >> 1)};
}

std::optional<HikAudioDescriptor> ReadHikAudioDescriptor(ByteSpan bytes)
{
    constexpr size_t kSampleRatePos = 5;
    constexpr size_t kBitRatePos = 8;
    if (bytes.size() < kHikAudioSize)
        return std::nullopt;
    // Both values are the upper 22 bits of three bytes. 00 7D 00 is 32000 and gives 8000 Hz; 03 E8
    // 00 is 256000 and gives 64000 bit/s.
    return HikAudioDescriptor{.sampleRate = static_cast<int>(LoadBE24(&bytes[kSampleRatePos]) >> 2),
                              .bitRate = static_cast<int>(LoadBE24(&bytes[kBitRatePos]) >> 2)};
}

} // namespace Tovra::Vexil
