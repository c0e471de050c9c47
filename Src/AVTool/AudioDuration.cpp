/*
 * Works out how long audio plays by counting its samples and dividing by the sampling rate. AAC
 * and MPEG audio bodies are walked from header to header by each frame's length, and the number of
 * frames is multiplied by the samples in one. For PCM and G.711 the count follows from the body's
 * size alone, and GetPlayingTimeMs then divides it among the channels.
 */
#include "AVTool/AudioDuration.h"

#include "AVTool/Adts.h"
#include "AVTool/MpegAudio.h"
#include "Tools/ByteOrder.h"

#include <algorithm>

namespace Tovra::Vexil {
namespace {

constexpr uint16_t kAdtsMpeg4WithoutCrc = 0xFFF1;

/// The bytes of an MPEG audio header up to the padding bit, which is all that a frame's length needs.
constexpr size_t kMpegPaddingEnd = 3;

MpegAudioHeader ReadMpegHeaderStart(const uint8_t* bytes)
{
    // The bytes not copied are zero, so a header cut off after three bytes can still be read;
    // fields behind them read as zero.
    const uint8_t header[kMpegAudioHeaderSize] = {bytes[0], bytes[1], bytes[2]};
    return *ReadMpegAudioHeader(header);
}

double CountMpegAudioSamples(ByteSpan body, uint32_t sampleRate)
{
    const double frames = CountMpegAudioFrames(body, sampleRate);
    // A count above zero also proves that the body holds the three bytes read next.
    if (frames == 0)
        return 0;
    // The first frame's sample count stands for all the frames in the body.
    const MpegAudioHeader first = ReadMpegHeaderStart(body.data());
    return first.version == MpegAudioVersion::kReserved ? 0 : frames * first.SamplesPerFrame();
}

double CountSamples(int encodeType, ByteSpan body, uint32_t sampleRate)
{
    switch (encodeType) {
    case kEncodeMP2:
        return CountMpegAudioSamples(body, sampleRate);
    case kEncodeAAC:
        return static_cast<double>(CountAdtsFrames(body)) * kAacSamplesPerBlock;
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
    // The rate check also guards the division. A G.711 body of 160 bytes at 8000 Hz gives 160 *
    // 1000 / 8000 = 20 ms.
    return sampleRate > 0 ? CountSamples(frame.encodetype, frame.Body(), sampleRate) * kMsPerSecond / sampleRate : 0;
}

double GetPlayingTimeMs(const FrameInfo& frame)
{
    // An AAC or MPEG frame covers the same time whatever its channels, so only sample-counted
    // codecs are divided. A channel count of 0 is taken as 1.
    const bool countsFrames = frame.encodetype == kEncodeAAC || frame.encodetype == kEncodeMP2;
    return GetAudioFrameDuration(frame) / (countsFrames ? 1 : std::max(+frame.channels, 1));
}

int CountAdtsFrames(ByteSpan data)
{
    int count = 0;
    size_t offset = 0;
    // A frame counts as soon as its length field is present, even if its payload is cut short. An
    // offset past the end stops the loop before anything is read.
    while (offset + kAdtsLengthEnd <= data.size() && LoadBE16(&data[offset]) == kAdtsMpeg4WithoutCrc) {
        ++count;
        const size_t frameLength = ReadAdtsFrameLength(data.subspan(offset));
        // A zero length would read the same header forever.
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
    auto version = MpegAudioVersion::kReserved;
    int layer = 0;
    size_t offset = 0;
    while (offset + kMpegPaddingEnd <= data.size()) {
        MpegAudioHeader header = ReadMpegHeaderStart(&data[offset]);
        if (!header.hasSyncword)
            break;
        ++count;
        // A reserved pattern stands for what the frame before had.
        version = header.version = header.version == MpegAudioVersion::kReserved ? version : header.version;
        layer = header.layer = header.layer == 0 ? layer : header.layer;

        // Only Layer II is measured, and at the rate that the container states.
        const bool measured = version != MpegAudioVersion::kReserved && layer == 2;
        const uint32_t bitrate = measured ? header.Bitrate() : 0;
        // Multiplying before dividing keeps the precision: 1152 samples at 128000 bit/s and 44100
        // Hz give 144 * 128000 / 44100 = 417 bytes, or 418 with padding.
        const size_t frameLength = header.SamplesPerFrame() / 8 * bitrate / sampleRate + (header.padding ? 1 : 0);
        // A frame whose length comes out as zero has been counted already, but nothing behind it
        // can be found.
        if (frameLength == 0)
            break;
        offset += frameLength;
    }
    return count;
}

} // namespace Tovra::Vexil
