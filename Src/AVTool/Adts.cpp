/*
 * Reads, builds and patches ADTS headers, and reduces an AudioSpecificConfig to the fields such a
 * header can carry. AddAdtsFrame relies on BuildAdtsHeader, which fills in the stream's fields and
 * leaves the length to SetAdtsPayloadLength, so the size limit is enforced in one place. Reading
 * only splits the bits into fields and does not reject a wrong syncword.
 */
#include "AVTool/Adts.h"

#include "Tools/BitReader.h"

#include <algorithm>
#include <cstdlib>

namespace Tovra::Vexil {

namespace {

constexpr uint32_t kSyncword = 0xFFF;
constexpr size_t kMinConfigSize = 2;
constexpr int kLastAdtsObjectType = 4;
constexpr int kEscapeObjectType = 31;
constexpr int kExplicitFrequency = 15;
constexpr int kLastChannelConfiguration = 7;

// aac_frame_length within the three bytes that hold it.
constexpr size_t kLengthOffset = 3;
// The 13 length bits are spread over three bytes: the low two bits of the first, all of the second
// and the top three of the last.
constexpr int kLengthShift = 5;
constexpr uint32_t kLengthMask = 0x1FFF;

int ReadField(BitReader& bits, int count)
{
    return static_cast<int>(bits.ReadBits(count));
}

int NearestSamplingIndex(int rate)
{
    // On a tie the earlier entry wins, which is the higher rate. A rate of 44000 is 100 away from
    // 44100 and so gives index 4.
    const auto distance = [rate](int entry) { return std::abs(entry - rate); };
    return static_cast<int>(std::ranges::min_element(kAacSampleRates, {}, distance) - kAacSampleRates.begin());
}

} // namespace

std::optional<AdtsHeader> ReadAdtsHeader(ByteSpan bytes)
{
    // The fields read below take exactly 56 bits, so this one check covers them all.
    if (bytes.size() < kAdtsHeaderSize)
        return std::nullopt;
    BitReader bits(bytes);
    AdtsHeader header;
    header.hasSyncword = bits.ReadBits(12) == kSyncword;
    header.mpeg2 = bits.ReadBit();
    header.layer = ReadField(bits, 2);
    header.protectionAbsent = bits.ReadBit();
    header.config.objectType = ReadField(bits, 2) + 1;
    header.config.samplingIndex = ReadField(bits, 4);
    bits.SkipBits(1); // private_bit
    header.config.channelConfiguration = ReadField(bits, 3);
    bits.SkipBits(4); // original_copy, home and the two copyright bits
    header.frameLength = bits.ReadBits(13);
    header.bufferFullness = bits.ReadBits(11);
    header.rawDataBlocks = ReadField(bits, 2) + 1;
    return header;
}

uint32_t ReadAdtsFrameLength(ByteSpan header)
{
    // Bytes 0x80 0x2E 0x7F form 0x802E7F; shifted right by 5 and masked, that is 0x173, a frame of
    // 371 bytes.
    return LoadBE24(&header[kLengthOffset]) >> kLengthShift & kLengthMask;
}

int GetADTSAudioInfo(ByteSpan bytes, FrameInfo& frame)
{
    const std::optional<AdtsHeader> header = ReadAdtsHeader(bytes);
    if (!header)
        return kErrBadParameter;
    if (const int rate = header->config.SampleRate())
        frame.samplespersec = rate;
    frame.channels = header->config.channelConfiguration;
    return kOk;
}

std::optional<AacConfig> ReadAacConfig(ByteSpan decoderConfig)
{
    if (decoderConfig.size() < kMinConfigSize)
        return std::nullopt;
    BitReader bits(decoderConfig);
    AacConfig config;
    const int objectType = ReadField(bits, 5);
    // The six extension bits are skipped only to keep the next fields aligned. The extended type
    // is not kept, so the default object type stays.
    if (objectType == kEscapeObjectType)
        bits.SkipBits(6);
    if (objectType >= 1 && objectType <= kLastAdtsObjectType)
        config.objectType = objectType;
    config.samplingIndex = ReadField(bits, 4);
    if (config.samplingIndex == kExplicitFrequency)
        config.samplingIndex = NearestSamplingIndex(ReadField(bits, 24));
    // This field has four bits but the ADTS one has three, so values from 8 up leave the
    // configuration at 0.
    if (const int channels = ReadField(bits, 4); channels <= kLastChannelConfiguration)
        config.channelConfiguration = channels;
    return config;
}

std::optional<AdtsHeaderBytes> BuildAdtsHeader(const AacConfig& config, size_t payloadLength)
{
    const int profile = (config.objectType - 1) & 3;
    const int channels = config.channelConfiguration & 7;
    // The syncword, MPEG-4, no CRC; at the end, the buffer fullness of a variable rate and one raw data block.
    AdtsHeaderBytes header{0xFF, 0xF1, 0, 0, 0, 0x1F, 0xFC};
    // For AAC LC at 44100 Hz in stereo, profile 1, index 4 and 2 channels give 0x50 here and 0x80
    // in the next byte: the channel field straddles the two.
    header[2] = static_cast<uint8_t>(profile << 6 | (config.samplingIndex & 0x0F) << 2 | channels >> 2);
    header[3] = static_cast<uint8_t>(channels << 6);
    if (!SetAdtsPayloadLength(header, payloadLength))
        return std::nullopt;
    return header;
}

std::optional<AdtsHeaderBytes> BuildAdtsHeader(ByteSpan decoderConfig, size_t payloadLength)
{
    const std::optional<AacConfig> config = ReadAacConfig(decoderConfig);
    return config ? BuildAdtsHeader(*config, payloadLength) : std::nullopt;
}

// The caller must keep `payload` alive as long as the result, because a payload too long for a
// header is returned as it is.
ByteSpan AddAdtsFrame(const AacConfig& config, ByteSpan payload, CBlockList& copies)
{
    const std::optional<AdtsHeaderBytes> header = BuildAdtsHeader(config, payload.size());
    if (!header)
        return payload;
    const uint8_t* frame = copies.AddJoined(*header, payload);
    return frame ? ByteSpan(frame, kAdtsHeaderSize + payload.size()) : ByteSpan();
}

bool SetAdtsPayloadLength(std::span<uint8_t, kAdtsHeaderSize> header, size_t payloadLength)
{
    // The field counts the header too, so the largest payload is 8191 - 7 = 8184 bytes.
    if (payloadLength > kMaxAdtsPayload)
        return false;
    // The outer bytes also hold channel bits and buffer fullness, which must survive. A payload of
    // 364 bytes turns 0x80 0x00 0x1F into 0x80 0x2E 0x7F.
    const uint32_t others = LoadBE24(&header[kLengthOffset]) & ~(kLengthMask << kLengthShift);
    const uint32_t bits = others | static_cast<uint32_t>(payloadLength + kAdtsHeaderSize) << kLengthShift;
    header[kLengthOffset] = static_cast<uint8_t>(bits >> 16);
    header[kLengthOffset + 1] = static_cast<uint8_t>(bits >> 8);
    header[kLengthOffset + 2] = static_cast<uint8_t>(bits);
    return true;
}

} // namespace Tovra::Vexil
