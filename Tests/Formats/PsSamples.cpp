#include "Formats/PsSamples.h"

namespace Tovra::Vexil::Testing::Ps {
namespace {

// Added to several numeric fields of the Kx descriptors before they are written, so a sampling
// rate of 8000 is stored as 30566. In the 16-bit fields the sum must stay below 65536.
constexpr uint32_t kKxOffset = 0x5826;

Bytes Unit(uint8_t streamId, const Bytes& content)
{
    // The 16-bit size limits the content, header fields included, to 65535 bytes.
    return ByteWriter().BE24(1).U8(streamId).BE16(content.size()).Append(content);
}

uint32_t PackedDate(const TimeInfo& date)
{
    // From the top the fields take 6, 4, 5, 5, 6 and 6 bits, which fills the word exactly;
    // milliseconds have no place. 2024-03-05 06:07:08 gives 0x60CA61C8.
    return static_cast<uint32_t>((date.year - 2000) << 26 | date.month << 22 | date.day << 17 | date.hour << 12 |
                                 date.minute << 6 | date.second);
}

} // namespace

Bytes PackHeader(std::optional<uint32_t> sequence)
{
    ByteWriter header;
    header.BE32(0x1BA).Append({0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3});
    // The low three bits of this byte count the stuffing bytes. 0xF8 announces none and 0xFE six,
    // which are used for FF FF and the 32-bit sequence.
    return sequence ? header.U8(0xFE).BE16(0xFFFF).BE32(*sequence) : header.U8(0xF8);
}

Bytes Pes(uint8_t streamId, const Bytes& payload, const PesOptions& options)
{
    // The optional fields are built first because their size has to be written before them.
    ByteWriter fields;
    // The 33 bits are split into 3, 15 and 15, each part followed by a marker bit set to 1. A PTS
    // of 3600 becomes 21 00 01 1C 21.
    if (const auto pts = options.pts)
        fields.U8(0x21 | (*pts >> 29 & 0x0E)).BE16(*pts >> 14 | 1).BE16(*pts << 1 | 1);
    // This byte is counted in the header's length, but no bit in the header's flags announces it.
    if (options.flags)
        fields.U8(0xFC | *options.flags);
    ByteWriter content;
    content.U8(options.priority ? 0x88 : 0x80).U8(options.pts ? 0x80 : 0).U8(fields.Size());
    return Unit(streamId, content.Append(fields.Get()).Append(payload));
}

Bytes FramePackets(uint8_t streamId, const Bytes& payload, uint64_t pts, size_t pieceSize)
{
    ByteWriter packets;
    for (size_t pos = 0; pos < payload.size(); pos += pieceSize) {
        // Bit 1 says that the packet continues a payload, bit 0 that more follows. A payload of
        // 1200 bytes in pieces of 500 gets 1, 3 and 2; one that fits a single packet gets 0. An
        // empty payload makes no packet.
        const auto flags = static_cast<uint8_t>((pos != 0 ? 2 : 0) | (pos + pieceSize < payload.size() ? 1 : 0));
        // Only the first packet carries the PTS, as the pieces belong to one frame.
        packets.Append(Pes(streamId, Slice(payload, pos, pieceSize),
                           {.pts = pos == 0 ? std::optional(pts) : std::nullopt, .flags = flags}));
    }
    return packets;
}

Bytes StreamMap(const std::vector<Entry>& entries, const Bytes& programDescriptors)
{
    // Collected apart from the map, which states the size of the list before the list itself.
    ByteWriter list;
    for (const Entry& entry : entries)
        list.U8(entry.streamType).U8(entry.streamId).BE16(entry.descriptors.size()).Append(entry.descriptors);
    ByteWriter map;
    map.BE16(0xE0FF).BE16(programDescriptors.size()).Append(programDescriptors);
    return Unit(0xBC, map.BE16(list.Size()).Append(list.Get()).BE32(0xFFFFFFFF));
}

Bytes HikMediaHeader(int channels, int bitsPerSample, int sampleRate, int bitRate)
{
    constexpr int kProgramStream = 2;
    ByteWriter header;
    // The paddings fix the offsets: the stream kind goes to 8, channels to 14, bits to 15, and the
    // two rates to 16 and 20.
    header.Text("IMKH").PadTo(8).LE16(kProgramStream).PadTo(14);
    return header.U8(channels).U8(bitsPerSample).LE32(sampleRate).LE32(bitRate).PadTo(40);
}

Bytes HikStreamDescriptor(const TimeInfo& date)
{
    // The day needs five bits but only four fit beside the month, so its lowest bit becomes the
    // top bit of this word. Day 15 is stored as 7 there and 1 here.
    const auto time = static_cast<uint32_t>(date.hour << 26 | date.minute << 20 | date.second << 14 |
                                            date.millisecond << 3 | (date.day & 1) << 31);
    ByteWriter descriptor;
    // The length of 14 excludes the tag and itself, which is why the descriptor is padded to 16 in
    // the end.
    descriptor.U8(0x40).U8(14).Text("HK").BE16(0x0100).U8(date.year - 2000).U8(date.month << 4 | date.day >> 1);
    return descriptor.BE32(time).PadTo(16, 0xFF);
}

Bytes HikVideoDescriptor(int width, int height, uint32_t frameTicks, int bFrames)
{
    ByteWriter descriptor;
    // Width lands at offset 6 and the frame duration in the last three bytes, shifted left by one
    // above a set bit: 3600 ticks are written as 7201.
    descriptor.U8(0x42).U8(14).PadTo(6, 0x11).BE16(width).BE16(height).U8(bFrames << 5 | 0x10);
    return descriptor.BE16(0x1FFF).BE24(frameTicks << 1 | 1);
}

Bytes HikAudioDescriptor(int sampleRate, int bitRate)
{
    // The rates are shifted left by two above two set bits, so 8000 is stored as 32003. The fields
    // add up to the stated 10 bytes behind tag and length.
    return ByteWriter().U8(0x43).U8(10).BE24(0x0140FE).BE24(sampleRate << 2 | 3).BE24(bitRate << 2 | 3).U8(0xFF);
}

Bytes HikMap(uint8_t videoType, const TimeInfo& date)
{
    // The date belongs to the whole program and goes into the map's program descriptors; the
    // formats go with their own streams.
    return StreamMap({{videoType, kVideoId, HikVideoDescriptor(kClipWidth, kClipHeight)},
                      {kG711A, kAudioId, HikAudioDescriptor(8000, 64000)}},
                     HikStreamDescriptor(date));
}

Bytes HikVideoPack(const Packet& picture, uint64_t pts, uint8_t videoType)
{
    // The frame's number stands above a low byte of 0xFF. It is derived from the PTS, so the PTS
    // should be a multiple of the frame's ticks.
    return Concat({PackHeader(static_cast<uint32_t>(pts / kFrameTicks) << 8 | 0xFF),
                   picture.subtype == VX_SUBTYPE_I ? HikMap(videoType) : Bytes(),
                   FramePackets(kVideoId, picture.bytes, pts)});
}

Bytes AudioPack(const Bytes& payload, uint64_t pts)
{
    return Concat({PackHeader(), FramePackets(kAudioId, payload, pts)});
}

Bytes KxVideoDescriptor(int codecCode, const TimeInfo& date)
{
    ByteWriter descriptor;
    // The descriptor opens with its text, without a tag and length pair before it. The codec code
    // is stored plain, unlike the picture size.
    descriptor.Text("KXES").BE16(0x0101).BE16(codecCode).BE16(kClipWidth + kKxOffset).BE16(kClipHeight + kKxOffset);
    // The rate is stored as 2 * kClipRate followed by 2, whose quotient is the clip's rate. The
    // date is little-endian, while the numbers before it are big-endian.
    return descriptor.BE16(2 * kClipRate).BE16(2).LE32(PackedDate(date));
}

Bytes KxAudioDescriptor(int encodeType, int sampleRate, const TimeInfo& date)
{
    ByteWriter descriptor;
    // The encode type and the date are stored plain; rate, bits and channels carry the offset.
    descriptor.Text("KXES").BE16(0x0101).BE16(encodeType).BE32(sampleRate + kKxOffset);
    return descriptor.BE16(16 + kKxOffset).BE16(1 + kKxOffset).LE32(PackedDate(date));
}

Bytes KxMap(uint8_t videoType, int codecCode, const TimeInfo& date)
{
    return StreamMap({{videoType, kVideoId, KxVideoDescriptor(codecCode, date)},
                      {kG711A, kAudioId, KxAudioDescriptor(VX_ENCODE_G711A, 8000, date)}});
}

namespace {

TimeInfo After(int64_t milliseconds)
{
    TimeInfo date = kDate;
    // Nothing is carried into the seconds, so a sum of 1000 or more stays in the millisecond
    // field.
    date.millisecond += static_cast<int32_t>(milliseconds);
    return date;
}

} // namespace

// A Hik stream dates a frame by its map and the time since the last I frame, which each kind adds up from the steps
// between its own frames; an I frame starts the sums again for what is delivered after it. A picture of a standard
// codec is delivered when the next one begins, after the sound beside it.

void DateLikeHik(Track& video, bool privateCodec)
{
    size_t key = 0;
    for (size_t i = 0; i < video.packets.size(); ++i) {
        Packet& picture = video.packets[i];
        key = picture.subtype == VX_SUBTYPE_I ? i : key;
        // Every picture of the private codec counts as an I frame.
        picture.date = After(privateCodec ? 0 : kFrameMs * static_cast<int64_t>(i - key));
    }
}

void DateLikeHik(Track& audio, const Track& video, bool privateCodec)
{
    const size_t delay = privateCodec ? 0 : 1;
    int64_t elapsed = 0;
    for (size_t i = 0; i < audio.packets.size(); ++i) {
        if (i >= delay && video.packets.at(i - delay).subtype == VX_SUBTYPE_I)
            elapsed = 0;
        elapsed += i > 0 ? kFrameMs : 0;
        audio.packets[i].date = After(elapsed);
    }
}

namespace {

Content Muxed()
{
    // Without B frames the pictures are stored in the order in which they are shown.
    const std::string video = Ffmpeg(kVideoInput + " -c:v libx264 -g 10 -bf 0 -x264-params aud=1", "h264");
    const std::string audio = Ffmpeg(kAudioInput + " -c:a aac", "aac");
    // The two elementary streams go through a transport stream, which gives them common timestamps
    // for the second multiplexer to carry over.
    const std::string source = Ffmpeg("-r 25 -i " + video + " -i " + audio + " -c copy", "ts");
    const std::string path = MakeFile("gst-launch-1.0 -q filesrc location=" + source +
                                          " ! tsdemux name=d mpegpsmux name=m ! filesink location=$OUT"
                                          " d. ! queue ! h264parse ! m. d. ! queue ! aacparse ! m.",
                                      "mpg");
    // The expected times are taken from the finished file, as the multiplexer chooses them.
    return {ReadFile(path),
            ClipTrack(VideoPackets(path, Clock::kPresentation), VX_ENCODE_H264).Numbered(1).Sound().Rated(kClipRate),
            Track{AudioPackets(path, Clock::kPresentation), VX_ENCODE_AAC}.Numbered(1).Sound().Sampled(8000, 1)};
}

/// A pack for each picture, in packets of `pieceSize`, and one for each piece of sound.
Content Interleaved(Bytes bytes, const Bytes& map, std::vector<Packet> pictures, int encodeType, size_t pieceSize)
{
    const std::vector<Packet> sound = G711Clip();
    for (size_t i = 0; i < pictures.size(); ++i) {
        const uint64_t pts = kFirstPts + i * kFrameTicks;
        bytes = Concat({bytes, PackHeader(), pictures[i].subtype == VX_SUBTYPE_I ? map : Bytes(),
                        FramePackets(kVideoId, pictures[i].bytes, pts, pieceSize), AudioPack(sound[i].bytes, pts)});
    }
    // The pictures may be moved only here, after the loop has read their bytes and subtypes.
    return {bytes,
            ClipTrack(std::move(pictures), encodeType).Timed(kFirstMs, kFrameMs).Numbered(1).Sound().Rated(kClipRate),
            Track{sound, VX_ENCODE_G711A}.Timed(kFirstMs, kFrameMs).Numbered(1).Sound().Sampled(8000, 1)};
}

Content PlainMpeg2()
{
    return Interleaved({}, StreamMap({{kMpeg2, kVideoId}, {kG711A, kAudioId}}), Mpeg2Clip(), VX_ENCODE_MPEG2, 500);
}

/// ffmpeg writes no map and fills every pack, so that most packets begin inside a picture and end inside the next.
Content FfmpegPacks()
{
    const std::string path = Ffmpeg(kVideoInput + " -c:v libx264 -g 10 -bf 0 -an", "vob");
    return {ReadFile(path),
            ClipTrack(VideoPackets(path, Clock::kPresentation), VX_ENCODE_H264).Numbered(1).Sound().Rated(kClipRate),
            {}};
}

/// The times are the builder's, not those of the frames' lengths.
Content MpegAudioOnly()
{
    const std::vector<Packet> sound = AudioPackets(Ffmpeg(kAudioInput + "-ar 32000 -c:a mp2 -b:a 64k", "mp2"));
    ByteWriter bytes;
    bytes.Append(PackHeader()).Append(StreamMap({{kMpegAudio, kAudioId}}));
    // A Layer II frame has 1152 samples, 36 ms at 32000 Hz, while the PTS advances by kFrameTicks
    // whatever the frame holds.
    for (size_t i = 0; i < sound.size(); ++i)
        bytes.Append(AudioPack(sound[i].bytes, kFirstPts + i * kFrameTicks));
    return {bytes, {}, Track{sound, VX_ENCODE_MP2}.Timed(kFirstMs, kFrameMs).Numbered(1).Sound().Sampled(32000, 1)};
}

Content HikH265()
{
    Content content = Interleaved(HikMediaHeader(), HikMap(kH265), H265Clip(), VX_ENCODE_H265, 5000);
    DateLikeHik(content.video);
    DateLikeHik(content.audio, content.video);
    return content;
}

Content HikPrivateCodec()
{
    // The payload is the ordinary H.264 clip; only the stream type in the map makes it count as
    // the private codec.
    Content content = Interleaved(HikMediaHeader(), HikMap(kHikVideo), H264Clip(), VX_ENCODE_HIK_PRIVATE, 700);
    DateLikeHik(content.video, true);
    DateLikeHik(content.audio, content.video, true);
    return content;
}

/// Both roads date the key frames and the first sound by the map. After them the file's analyzer, which reads one
/// frame a pack, advances the date by the steps of the times; the stream's keeps the map's.
Content KxMpeg4()
{
    Content content = Interleaved({}, KxMap(kMpeg4, 1), Mpeg4Clip(), VX_ENCODE_MPEG4, 900);
    for (Packet& picture : content.video.packets) {
        // Other pictures keep no expected date, since the two roads would give different ones.
        if (picture.subtype == VX_SUBTYPE_I)
            picture.date = kDate;
    }
    content.audio.packets[0].date = kDate;
    return content;
}

const SampleRows kRows{
    {"PsMuxedH264", VX_STREAM_PS, kBothRoads, Muxed},
    {"PsMpeg2", VX_STREAM_PS, kBothRoads, PlainMpeg2},
    {"PsFfmpegPacks", VX_STREAM_PS, kBothRoads, FfmpegPacks},
    {"PsMpegAudio", VX_STREAM_PS, kBothRoads, MpegAudioOnly},
    {"PsHikH265", VX_STREAM_HIK_PS, kBothRoads, HikH265},
    {"PsHikPrivateCodec", VX_STREAM_HIK_PS, kBothRoads, HikPrivateCodec},
    {"PsKxMpeg4", VX_STREAM_KXPS, kBothRoads, KxMpeg4, false},
};

} // namespace

} // namespace Tovra::Vexil::Testing::Ps
