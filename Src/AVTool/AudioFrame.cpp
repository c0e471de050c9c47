/*
 * Cuts the next frame of a known codec out of a buffer, and recognises AAC and MPEG audio in
 * payloads. ParseAudioFrame picks a parser by type; some parsers take their parameters from
 * priv_info, others replace it with the header they read. A found frame is a view into the input.
 * CMpegAudioTrack and ProbeAudioCodec instead look for a header confirmed by its surroundings, and
 * the track remembers the last one for packets that show none.
 */
#include "AVTool/AudioFrame.h"

#include <algorithm>
#include <cstring>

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

// The frame is not copied, so it is valid only while the caller's buffer is. When bytes are
// missing, info.frame is left as it was, which ParseAudioFrame has made empty.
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

constexpr int kLayerIII = 3;

int MpegAudioEncodeType(const MpegAudioHeader& header)
{
    return header.layer == kLayerIII ? kEncodeMP3 : kEncodeMP2;
}

/// A header that a frame can have, though perhaps of the free format.
bool IsUsable(const MpegAudioHeader& header)
{
    constexpr int kForbiddenBitrate = 15;
    return header.hasSyncword && header.layer != 0 && header.bitrateIndex != kForbiddenBitrate &&
           header.SampleRate() != 0;
}

/// The first header in a payload that the header behind its frame, or the end of the payload, confirms. A packet that
/// begins inside a frame holds false syncwords before it. Unless `endConfirmsAnywhere`, the end confirms only a frame
/// that begins the payload: G.711 near silence is full of bytes that read as headers, and now and then the frame of
/// one ends where a packet does.
std::optional<MpegAudioHeader> FindConfirmedMpegAudioHeader(ByteSpan payload, bool endConfirmsAnywhere)
{
    constexpr uint8_t kSyncByte = 0xFF;
    for (size_t pos = 0; pos + kMpegAudioHeaderSize <= payload.size(); ++pos) {
        // Jumping to the next 0xFF skips bytes that cannot begin a header. The jump may leave too
        // few bytes for one, which the empty optional below catches.
        const auto* sync = static_cast<const uint8_t*>(std::memchr(&payload[pos], kSyncByte, payload.size() - pos));
        if (!sync)
            break;
        pos = static_cast<size_t>(sync - payload.data());
        const std::optional<MpegAudioHeader> header = ReadMpegAudioHeader(payload.subspan(pos));
        if (!header || !header->OpensStream())
            continue;
        // With frames of 417 bytes, a payload of 834 has its first header confirmed by the one at
        // 417, and a payload of 417 by its own end.
        const size_t end = pos + header->FrameLength();
        if (end == payload.size() && (pos == 0 || endConfirmsAnywhere))
            return header;
        // There is nothing behind this frame to check it against, so the search goes on from the
        // next byte.
        if (end >= payload.size())
            continue;
        if (const auto next = ReadMpegAudioHeader(payload.subspan(end)); next && header->IsFollowedBy(*next))
            return header;
    }
    return std::nullopt;
}

AudioStatus ParseMpegAudio(ByteSpan data, PS_AUDIO_INFO& info)
{
    constexpr int kFreeFormat = 0;
    // The size condition is what allows the optional to be dereferenced.
    while (data.size() > kMpegAudioHeaderSize) {
        const MpegAudioHeader header = *ReadMpegAudioHeader(data);
        if (!IsUsable(header)) {
            data = data.subspan(1);
            continue;
        }
        // Stored before the frame is known to be complete, so a result of NeedMoreData can already
        // carry the header, rate and channels.
        info.priv_info = header;
        SetParameters(info, header.SampleRate(), header.Bitrate(), header.Channels());
        if (header.bitrateIndex != kFreeFormat)
            return TakeFrame(data, header.FrameLength(), info);
        // A free-format header states no bitrate and therefore no frame length, so the search
        // resumes behind it.
        data = data.subspan(kMpegAudioHeaderSize);
    }
    return AudioStatus::NeedMoreData;
}

/// An ADTS header at the start of a payload, followed by another of the same rate or by the end of the payload.
bool IsConfirmedAdts(ByteSpan payload)
{
    const auto adts = ReadAdtsHeader(payload);
    // The upper bound on frameLength must hold before the payload is cut there; the lower bound
    // keeps the next header from overlapping this one.
    if (!adts || !adts->hasSyncword || adts->layer != 0 || adts->config.SampleRate() == 0 ||
        adts->frameLength < kAdtsHeaderSize || adts->frameLength > payload.size())
        return false;
    const auto next = ReadAdtsHeader(payload.subspan(adts->frameLength));
    // When the frame fills the payload, `next` is empty and the first test decides. A frame of 371
    // bytes followed by only three more is not confirmed, as no whole header fits there.
    return adts->frameLength == payload.size() ||
           (next && next->hasSyncword && next->layer == 0 && next->config.samplingIndex == adts->config.samplingIndex);
}

AudioStatus ParseAac(ByteSpan data, PS_AUDIO_INFO& info)
{
    constexpr int kLastSamplingIndex = 11;
    // Indexed by the three-bit channel configuration, so it needs exactly eight entries.
    // Configuration 7 means eight channels, and 0 names no count.
    constexpr int kChannelsOfConfiguration[] = {0, 1, 2, 3, 4, 5, 6, 8};
    for (; data.size() > kAdtsHeaderSize; data = data.subspan(1)) {
        const AdtsHeader header = *ReadAdtsHeader(data);
        // Refusing higher indexes also ensures that the rate looked up below is never 0.
        if (!header.hasSyncword || header.config.samplingIndex > kLastSamplingIndex ||
            header.frameLength < kAdtsHeaderSize)
            continue;
        info.priv_info = header;
        // An incomplete frame ends the search instead of being stepped over, since a later match
        // could lie inside its payload. Its header stays in priv_info.
        if (TakeFrame(data, header.frameLength, info) != AudioStatus::Found)
            break;
        const int rate = header.config.SampleRate();
        // One block of 1024 samples in 371 bytes at 44100 Hz gives 371 * 8 * 44100 / 1024 = 127821
        // bit/s. The product can exceed 32 bits: 8191 bytes at 96000 Hz already do.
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
    // A frame lasts 20 ms, so 24000 bit/s gives 60 bytes, 32000 gives 80 and 48000 gives 120.
    return TakeMonoFrame(data, params->bitRate / 8 / kFramesPerSecond, wide ? 16000 : 32000, params->bitRate, info);
}

AudioStatus ParseG7231(ByteSpan data, PS_AUDIO_INFO& info)
{
    // High rate, low rate, silence; the fourth type is not transmitted.
    constexpr size_t kFrameSizes[] = {24, 20, 4};
    // ParseAudioFrame has already turned away empty data, so the first byte exists. The flags keep
    // their bit places, and joining them gives the type: a byte ending in binary 01 is type 1, a
    // frame of 20 bytes at 5300 bit/s.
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
    // Written back into priv_info, so the caller sees it too. At 32000 bit/s and 8000 samples a
    // second, a code has 4 bits.
    params->bitsPerCode = params->bitRate / kNarrowbandRate;
    // With 4 bits per code and a unitCount of 40, at least 160 bytes must be present. The frame
    // then takes all the data, including anything beyond that minimum.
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
    // A frame lasts 10 ms: 10 bytes at 8000 bit/s, 8 bytes at 6400.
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
        // For other types the whole buffer is one frame, and rate, bitrate and channels stay as
        // ParseAudioFrame reset them.
        return TakeFrame(data, data.size(), info);
    }
}

} // namespace

size_t ParseAudioFrame(ByteSpan data, int audioType, PS_AUDIO_INFO& info)
{
    // Clears what an earlier call left but carries priv_info over, because the G.722.1, G.726 and
    // G.729 parsers need the parameters in it.
    info = {.frame = {}, .priv_info = info.priv_info};
    info.status = data.empty() ? AudioStatus::NeedMoreData : ParseByType(data, audioType, info);
    // Any status but Found returns the full size, so the caller must look at info.status to tell
    // the cases apart.
    if (info.status != AudioStatus::Found)
        return data.size();
    // Bytes skipped before the frame count as well: 3 stray bytes before a frame of 371 give 374.
    return static_cast<size_t>(info.frame.data() - data.data()) + info.frame.size();
}

void CMpegAudioTrack::Describe(ByteSpan payload, FrameInfo& frame)
{
    // The end of the payload may confirm a frame anywhere here, a looser rule than ProbeAudioCodec
    // uses.
    std::optional<MpegAudioHeader> header = FindConfirmedMpegAudioHeader(payload, true);
    // A lone frame that the packet cuts short, or one of the free format, is believed where it begins the packet.
    if (const auto first = ReadMpegAudioHeader(payload); !header && first && IsUsable(*first))
        header = first;
    if (header)
        m_last = header;
    // Until a first header has been accepted, the frame's fields are left untouched.
    if (!m_last)
        return;
    frame.encodetype = MpegAudioEncodeType(*m_last);
    frame.bitspersec = m_last->Bitrate();
    frame.samplespersec = m_last->SampleRate();
    frame.bitspersample = kDecodedBits;
    frame.channels = m_last->Channels();
}

int ProbeAudioCodec(ByteSpan payload)
{
    // ADTS is tested only at the start of the payload, and before the MPEG search, which scans all
    // of it.
    if (IsConfirmedAdts(payload))
        return kEncodeAAC;
    const std::optional<MpegAudioHeader> mpeg = FindConfirmedMpegAudioHeader(payload, false);
    return mpeg ? MpegAudioEncodeType(*mpeg) : kEncodeUnknown;
}

} // namespace Tovra::Vexil
