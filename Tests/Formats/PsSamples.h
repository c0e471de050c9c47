#pragma once

// Builders for MPEG-2 program streams, with the private descriptors of the Hik and KXPS variants.

#include "Records/FrameInfo.h"
#include "Support/Samples.h"

namespace Tovra::Vexil::Testing::Ps {

constexpr uint8_t kVideoId = 0xE0;
constexpr uint8_t kAudioId = 0xC0;
constexpr uint8_t kPrivateId = 0xBD;

// stream_type
constexpr uint8_t kMpeg2 = 0x02;
constexpr uint8_t kMpegAudio = 0x03;
constexpr uint8_t kAac = 0x0F;
constexpr uint8_t kMpeg4 = 0x10;
constexpr uint8_t kH264 = 0x1B;
constexpr uint8_t kH265 = 0x24;
constexpr uint8_t kG711A = 0x90;
constexpr uint8_t kHikVideo = 0xB0;

constexpr uint64_t kFirstPts = 90000;
constexpr uint64_t kFrameTicks = 3600;
constexpr int kFirstMs = kFirstPts / 90;
constexpr int kFrameMs = kFrameTicks / 90;
constexpr TimeInfo kDate{2019, 5, 21, 2, 57, 29, 0};

/// 14 bytes, or 20 with a frame number in the stuffing.
Bytes PackHeader(std::optional<uint32_t> sequence = {});

struct PesOptions {
    std::optional<uint64_t> pts{};
    /// The last stuffing byte: 2 for "continues a frame", 1 for "more follows".
    std::optional<uint8_t> flags{};
    bool priority = true;
};

Bytes Pes(uint8_t streamId, const Bytes& payload, const PesOptions& options = {});
/// One frame as flagged packets of at most `pieceSize` payload bytes; the first has the PTS.
Bytes FramePackets(uint8_t streamId, const Bytes& payload, uint64_t pts, size_t pieceSize = 60000);

struct Entry {
    uint8_t streamType;
    uint8_t streamId;
    Bytes descriptors{};
};

Bytes StreamMap(const std::vector<Entry>& entries, const Bytes& programDescriptors = {});

Bytes HikMediaHeader(int channels = 1, int bitsPerSample = 16, int sampleRate = 8000, int bitRate = 64000);
Bytes HikStreamDescriptor(const TimeInfo& date);
Bytes HikVideoDescriptor(int width, int height, uint32_t frameTicks = kFrameTicks, int bFrames = 0);
Bytes HikAudioDescriptor(int sampleRate, int bitRate);
/// A map with the date, video of the clips' size and rate, and A-law at 8 kHz.
Bytes HikMap(uint8_t videoType = kH264, const TimeInfo& date = kDate);
/// A pack with one picture, behind a HikMap if it is an I frame.
Bytes HikVideoPack(const Packet& picture, uint64_t pts, uint8_t videoType = kH264);
Bytes AudioPack(const Bytes& payload, uint64_t pts);

/// The dates that a Hik stream of kDate gives the pictures of a clip, and the sound beside them.
void DateLikeHik(Track& video, bool privateCodec = false);
void DateLikeHik(Track& audio, const Track& video, bool privateCodec = false);

Bytes KxVideoDescriptor(int codecCode, const TimeInfo& date);
Bytes KxAudioDescriptor(int encodeType, int sampleRate, const TimeInfo& date);
/// A map with KXES descriptors for video of the clips' size and rate, and A-law at 8 kHz.
Bytes KxMap(uint8_t videoType, int codecCode, const TimeInfo& date = kDate);

} // namespace Tovra::Vexil::Testing::Ps
