#include "AVTool/AudioFrame.h"

#include <algorithm>

namespace Tovra::Vexil {
namespace {

constexpr int kDecodedBits = 16;

template <size_t N>
bool IsOneOf(int value, const int (&choices)[N])
{
    return std::ranges::find(choices, value) != std::end(choices);
}

void SetParameters(PS_AUDIO_INFO& info, int sampleRate, int bitRate, int channels)
{
    info.sample_rate = sampleRate;
    info.bit_rate = bitRate;
    info.channels = channels;
    info.bits_per_sample = kDecodedBits;
}

AudioStatus TakeFrame(ByteSpan data, size_t length, PS_AUDIO_INFO& info)
{
    if (length > data.size())
        return AudioStatus::NeedMoreData;
    info.frame = data.first(length);
    return AudioStatus::Found;
}

AudioStatus TakeMonoFrame(ByteSpan data, size_t length, int sampleRate, int bitRate, PS_AUDIO_INFO& info)
{
    const AudioStatus status = TakeFrame(data, length, info);
    if (status == AudioStatus::Found)
        SetParameters(info, sampleRate, bitRate, 1);
    return status;
}

AudioStatus ParseMpegAudio(ByteSpan data, PS_AUDIO_INFO& info)
{
    constexpr int kFreeFormat = 0;
    constexpr int kForbiddenBitrate = 15;
    while (data.size() > kMpegAudioHeaderSize) {
        const MpegAudioHeader header = *ReadMpegAudioHeader(data);
        if (!header.hasSyncword || header.layer == 0 || header.bitrateIndex == kForbiddenBitrate ||
            header.SampleRate() == 0) {
            data = data.subspan(1);
            continue;
        }
        info.priv_info = header;
        SetParameters(info, header.SampleRate(), header.Bitrate(), header.Channels());
        if (header.bitrateIndex != kFreeFormat)
            return TakeFrame(data, header.FrameLength(), info);
        data = data.subspan(kMpegAudioHeaderSize);
    }
    return AudioStatus::NeedMoreData;
}

AudioStatus ParseAac(ByteSpan data, PS_AUDIO_INFO& info)
{
    constexpr int kLastSamplingIndex = 11;
    constexpr int kChannelsOfConfiguration[] = {0, 1, 2, 3, 4, 5, 6, 8};
    for (; data.size() > kAdtsHeaderSize; data = data.subspan(1)) {
        const AdtsHeader header = *ReadAdtsHeader(data);
        if (!header.hasSyncword || header.config.samplingIndex > kLastSamplingIndex ||
            header.frameLength < kAdtsHeaderSize)
            continue;
        info.priv_info = header;
        if (TakeFrame(data, header.frameLength, info) != AudioStatus::Found)
            break;
        const int rate = header.config.SampleRate();
        const int64_t bitRate = int64_t{header.frameLength} * 8 * rate / (header.rawDataBlocks * kAacSamplesPerBlock);
        SetParameters(info, rate, static_cast<int>(bitRate),
                      kChannelsOfConfiguration[header.config.channelConfiguration]);
        return AudioStatus::Found;
    }
    return AudioStatus::NeedMoreData;
}

AudioStatus ParseG7221(ByteSpan data, PS_AUDIO_INFO& info)
{
    constexpr int kFramesPerSecond = 50;
    const auto* params = std::get_if<G7221Params>(&info.priv_info);
    const bool wide = params && params->bandwidth == 7000 && IsOneOf(params->bitRate, {24000, 32000});
    const bool annexC = params && params->bandwidth == 14000 && IsOneOf(params->bitRate, {24000, 32000, 48000});
    if (!wide && !annexC)
        return AudioStatus::Unsupported;
    return TakeMonoFrame(data, params->bitRate / 8 / kFramesPerSecond, wide ? 16000 : 32000, params->bitRate, info);
}

AudioStatus ParseG7231(ByteSpan data, PS_AUDIO_INFO& info)
{
    // High rate, low rate, silence; the fourth type is not transmitted.
    constexpr size_t kFrameSizes[] = {24, 20, 4};
    const G7231Header header{static_cast<uint8_t>(data[0] & 2), static_cast<uint8_t>(data[0] & 1)};
    info.priv_info = header;
    const size_t type = header.vadFlag | header.rateFlag;
    if (type >= std::size(kFrameSizes))
        return AudioStatus::Invalid;
    return TakeMonoFrame(data, kFrameSizes[type], kNarrowbandRate, header.rateFlag != 0 ? 5300 : 6300, info);
}

AudioStatus ParseG726(ByteSpan data, PS_AUDIO_INFO& info)
{
    auto* params = std::get_if<G726Params>(&info.priv_info);
    if (!params || !IsOneOf(params->bitRate, {16000, 24000, 32000, 40000}))
        return AudioStatus::Unsupported;
    params->bitsPerCode = params->bitRate / kNarrowbandRate;
    if (std::ssize(data) < int64_t{params->bitsPerCode} * params->unitCount)
        return AudioStatus::NeedMoreData;
    return TakeMonoFrame(data, data.size(), kNarrowbandRate, params->bitRate, info);
}

AudioStatus ParseG729(ByteSpan data, PS_AUDIO_INFO& info)
{
    constexpr int kFramesPerSecond = 100;
    const auto* params = std::get_if<G729Params>(&info.priv_info);
    if (!params || !IsOneOf(params->bitRate, {8000, 6400}))
        return AudioStatus::Unsupported;
    return TakeMonoFrame(data, params->bitRate / 8 / kFramesPerSecond, kNarrowbandRate, params->bitRate, info);
}

AudioStatus ParseByType(ByteSpan data, int audioType, PS_AUDIO_INFO& info)
{
    switch (audioType) {
    case PS_AUDIO_AAC:
        return ParseAac(data, info);
    case PS_AUDIO_MPEG:
        return ParseMpegAudio(data, info);
    case PS_AUDIO_G7221:
        return ParseG7221(data, info);
    case PS_AUDIO_G7231:
        return ParseG7231(data, info);
    case PS_AUDIO_G726:
        return ParseG726(data, info);
    case PS_AUDIO_G729:
        return ParseG729(data, info);
    default:
        return TakeFrame(data, data.size(), info);
    }
}

} // namespace

size_t ParseAudioFrame(ByteSpan data, int audioType, PS_AUDIO_INFO& info)
{
    info = {.frame = {}, .priv_info = info.priv_info};
    info.status = data.empty() ? AudioStatus::NeedMoreData : ParseByType(data, audioType, info);
    if (info.status != AudioStatus::Found)
        return data.size();
    return static_cast<size_t>(info.frame.data() - data.data()) + info.frame.size();
}

void DescribeMpegAudio(ByteSpan payload, FrameInfo& frame)
{
    PS_AUDIO_INFO info;
    ParseAudioFrame(payload, PS_AUDIO_MPEG, info);
    // A packet may hold only the middle of a frame, and so no header.
    if (info.sample_rate == 0)
        return;
    frame.bitspersec = info.bit_rate;
    frame.samplespersec = info.sample_rate;
    frame.bitspersample = info.bits_per_sample;
    frame.channels = info.channels;
}

} // namespace Tovra::Vexil
