#include "AVTool/AudioDuration.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {
namespace {

constexpr size_t kAdtsLengthEnd = 6;
constexpr uint16_t kAdtsMpeg4WithoutCrc = 0xFFF1;
constexpr int kAacFrameSamples = 1024;

constexpr size_t kMpegPaddingEnd = 3;
constexpr uint16_t kMpegSync = 0xFFE0;
constexpr int kMpeg1 = 1;
constexpr int kMpeg2 = 2;
constexpr int kMpeg25 = 25;
constexpr int kReserved = 0;
constexpr int kVersionOfBits[] = {kMpeg25, kReserved, kMpeg2, kMpeg1};
constexpr int kLayerOfBits[] = {kReserved, 3, 2, 1};
constexpr int kLayer2FrameSamples = 1152;

// ISO/IEC 11172-3 and 13818-3, Layer II.
constexpr int kMpeg1Bitrates[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr int kMpeg2Bitrates[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};

int VersionBits(const uint8_t* header)
{
    return header[1] >> 3 & 3;
}

int LayerBits(const uint8_t* header)
{
    return header[1] >> 1 & 3;
}

double CountSamples(int encodeType, ByteSpan body, uint32_t sampleRate)
{
    switch (encodeType) {
    case kEncodeMP2: {
        const double frames = CountMpegAudioFrames(body, sampleRate);
        return frames > 0 ? frames * GetMpegAudioSamples(VersionBits(body.data()), LayerBits(body.data())) : 0;
    }
    case kEncodeAAC:
        return static_cast<double>(CountAdtsFrames(body)) * kAacFrameSamples;
    case kEncodePCM16:
        return static_cast<double>(body.size()) / 2;
    case kEncodeG711A:
    case kEncodeG711U:
    case kEncodePCM8:
        return static_cast<double>(body.size());
    default:
        return 0;
    }
}

} // namespace

double GetAudioFrameDuration(const FrameInfo& frame)
{
    const int sampleRate = frame.samplespersec;
    return sampleRate > 0 ? CountSamples(frame.encodetype, frame.Body(), sampleRate) * 1000 / sampleRate : 0;
}

int GetMpegAudioSamples(int versionBits, int layerBits)
{
    const int version = kVersionOfBits[versionBits & 3];
    const int layer = kLayerOfBits[layerBits & 3];
    if (version == kReserved || layer == kReserved)
        return 0;
    if (layer == 1)
        return 384;
    return layer == 3 && version != kMpeg1 ? 576 : 1152;
}

int GetMpegAudioBitrate(int version, int layer, int index)
{
    if (layer != 2 || index < 0 || index >= std::ssize(kMpeg1Bitrates))
        return 0;
    if (version == kMpeg1)
        return kMpeg1Bitrates[index];
    return version == kMpeg2 || version == kMpeg25 ? kMpeg2Bitrates[index] : 0;
}

int CountAdtsFrames(ByteSpan data)
{
    int count = 0;
    size_t offset = 0;
    while (offset + kAdtsLengthEnd <= data.size() && LoadBE16(&data[offset]) == kAdtsMpeg4WithoutCrc) {
        ++count;
        const size_t frameLength = LoadBE24(&data[offset + 3]) >> 5 & 0x1FFF;
        if (frameLength == 0)
            break;
        offset += frameLength;
    }
    return count;
}

int CountMpegAudioFrames(ByteSpan data, uint32_t sampleRate)
{
    if (sampleRate == 0)
        return 0;

    int count = 0;
    int version = kReserved;
    int layer = kReserved;
    size_t offset = 0;
    while (offset + kMpegPaddingEnd <= data.size() && (LoadBE16(&data[offset]) & kMpegSync) == kMpegSync) {
        ++count;
        const uint8_t* header = &data[offset];
        if (kVersionOfBits[VersionBits(header)] != kReserved)
            version = kVersionOfBits[VersionBits(header)];
        if (kLayerOfBits[LayerBits(header)] != kReserved)
            layer = kLayerOfBits[LayerBits(header)];

        const uint32_t bitrate = 1000 * GetMpegAudioBitrate(version, layer, header[2] >> 4);
        const size_t frameLength = kLayer2FrameSamples / 8 * bitrate / sampleRate + (header[2] >> 1 & 1);
        if (frameLength == 0)
            break;
        offset += frameLength;
    }
    return count;
}

} // namespace Tovra::Vexil
