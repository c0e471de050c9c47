/*
 * Unpacks the 32-bit header of an MPEG audio frame and derives bit rate, sample rate and frame
 * length from tables. Reading accepts any four bytes. OpensStream then tells a plausible header
 * from chance bytes, and IsFollowedBy compares two headers to confirm a stream. The tables hold 0
 * for what has no known value, and FrameLength and OpensStream rely on that.
 */
#include "AVTool/MpegAudio.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

namespace {

constexpr int kSyncword = 0x7FF;
constexpr int kSingleChannel = 3;
constexpr int kLayerOfBits[] = {0, 3, 2, 1};
constexpr int kMpeg1SampleRates[] = {44100, 48000, 32000, 0};

// In kbit/s, by layer and bitrate_index.
constexpr int kMpeg1Bitrates[4][16] = {
    {},
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
};
constexpr int kLowRateBitrates[4][16] = {
    {},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

// By layer.
constexpr int kMpeg1Samples[] = {0, 384, 1152, 1152};
constexpr int kLowRateSamples[] = {0, 384, 1152, 576};

} // namespace

int MpegAudioHeader::Bitrate() const
{
    return 1000 * (version == MpegAudioVersion::kMpeg1 ? kMpeg1Bitrates : kLowRateBitrates)[layer][bitrateIndex];
}

int MpegAudioHeader::SampleRate() const
{
    const int rate = kMpeg1SampleRates[samplingIndex];
    if (version == MpegAudioVersion::kMpeg1)
        return rate;
    // The lower versions halve and quarter the MPEG-1 rates: 44100 becomes 22050, then 11025. The
    // reserved index stays 0.
    return version == MpegAudioVersion::kMpeg2 ? rate / 2 : rate / 4;
}

int MpegAudioHeader::Channels() const
{
    return mode == kSingleChannel ? 1 : 2;
}

int MpegAudioHeader::SamplesPerFrame() const
{
    return (version == MpegAudioVersion::kMpeg1 ? kMpeg1Samples : kLowRateSamples)[layer];
}

uint32_t MpegAudioHeader::FrameLength() const
{
    // Keeps a sample rate of 0 from becoming a divisor below.
    if (Bitrate() == 0 || SampleRate() == 0)
        return 0;
    // A frame is a whole number of slots, and padding adds one.
    const int slotSize = layer == 1 ? 4 : 1;
    // The product comes before the division by the sample rate, so only the last step rounds down.
    // MPEG-1 layer III at 128000 bit/s and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes, or 418
    // with padding.
    const int slots = SamplesPerFrame() / 8 / slotSize * Bitrate() / SampleRate() + (padding ? 1 : 0);
    return static_cast<uint32_t>(slots * slotSize);
}

bool MpegAudioHeader::OpensStream() const
{
    return hasSyncword && version != MpegAudioVersion::kReserved && FrameLength() != 0;
}

bool MpegAudioHeader::IsFollowedBy(const MpegAudioHeader& next) const
{
    // The bit rate is left out of the comparison, as it may change from frame to frame.
    return next.OpensStream() && next.version == version && next.layer == layer && next.samplingIndex == samplingIndex;
}

std::optional<MpegAudioHeader> ReadMpegAudioHeader(ByteSpan bytes)
{
    if (bytes.size() < kMpegAudioHeaderSize)
        return std::nullopt;
    // Takes the next bits from the top of the word and shifts them out. The braced list below is
    // evaluated in order, so its entries must keep the order and widths of the header; together
    // they use up all 32 bits.
    auto field = [word = LoadBE32(bytes.data())](int count) mutable {
        const auto value = static_cast<int>(word >> (32 - count));
        word <<= count;
        return value;
    };
    return MpegAudioHeader{
        .hasSyncword = field(11) == kSyncword,
        .version = static_cast<MpegAudioVersion>(field(2)),
        .layer = kLayerOfBits[field(2)],
        .protectionAbsent = field(1) != 0,
        .bitrateIndex = field(4),
        .samplingIndex = field(2),
        .padding = field(1) != 0,
        .privateBit = field(1) != 0,
        .mode = field(2),
        .modeExtension = field(2),
        .copyright = field(1) != 0,
        .original = field(1) != 0,
        .emphasis = field(2),
    };
}

} // namespace Tovra::Vexil
