#include "Formats/EmbeddingSamples.h"

#include "Formats/HikPrivateSamples.h"
#include "Formats/KxavSamples.h"
#include "Formats/PackedH264Samples.h"
#include "Formats/PsSamples.h"

#include <utility>

namespace Tovra::Vexil::Testing {

Bytes RuvuBlock(const std::vector<RuvuEntry>& entries, uint32_t baseTime)
{
    ByteWriter out;
    out.Text("FGGF").Fill(4, 0xEE).LE32(baseTime).Fill(4, 0xEE).LE16(entries.size()).Fill(2, 0xEE);
    for (const RuvuEntry& entry : entries) {
        out.LE32(entry.length.value_or(entry.frame.size())).LE32(entry.time).Text(entry.fourCC).Fill(2, 0xEE);
        out.LE16(kClipWidth).LE16(kClipHeight).LE16(entry.kind);
    }
    for (const RuvuEntry& entry : entries)
        out.Append(entry.frame);
    return out;
}

Bytes RaraFrame(int flag, const Bytes& payload)
{
    return ByteWriter().Text("RARA").U8(flag).Fill(16, 0xEE).LE32(payload.size()).Append(payload);
}

namespace {

/// H264Clip and G711Clip, four pictures to a block. `embed(i, picture)` gives the frame of an entry, and changes the
/// picture into the body that is expected of it. A picture takes the time of its entry; a piece of sound carries
/// nothing but its kind.
template <class Embed>
Content RuvuClip(const char* fourCC, int encodeType, Embed embed)
{
    Content content{{},
                    ClipTrack(H264Clip(), encodeType).Timed(0, kClipFrameMs).Numbered(1).Sound().Rated(kClipRate),
                    Track{G711Clip()}.Timed(0, 0).Numbered(0, 0).Sound()};
    ByteWriter out;
    out.Text("STAR").PadTo(16, 0xEE);
    std::vector<RuvuEntry> entries;
    for (int i = 0; i < kClipFrames; ++i) {
        Packet& picture = content.video.packets[i];
        const int kind = picture.subtype == VX_SUBTYPE_I ? kRuvuKeyFrame : kRuvuVideo;
        entries.push_back({embed(i, picture), fourCC, kind, i % 4 * uint32_t{kClipFrameMs}});
        entries.push_back({content.audio.packets[i].bytes, "G711", kRuvuAudio});
        if (i % 4 == 3)
            out.Append(RuvuBlock(std::exchange(entries, {}), i / 4 * 4 * kClipFrameMs));
    }
    content.bytes = out;
    return content;
}

Content RuvuN264()
{
    return RuvuClip("SVH4", VX_ENCODE_H264, [](int, Packet& picture) {
        std::vector<Bytes> units = N264Units(picture.bytes);
        // The layout has room for sequence parameter sets of 16 bytes only.
        if (picture.subtype == VX_SUBTYPE_I)
            units.front().resize(16);
        picture.bytes = Concat(units);
        return WithLengths(units);
    });
}

/// The date of the frames inside does not come out.
Content RuvuKxav()
{
    const std::vector<KxavFrame> frames = KxavClip(H264Clip(), kKxavCodecH264, false);
    return RuvuClip("KXH4", -1, [&](int i, Packet&) { return frames[i].Build(); });
}

/// Nor does that of the groups, which is none here.
Content RuvuHikPrivate()
{
    return RuvuClip("HKH4", VX_ENCODE_HIK_PRIVATE, [](int, Packet& picture) {
        picture.bytes = HikBlock(kHikVideoBlock + picture.subtype, picture.bytes);
        return Concat({HikGroupHeader({}), picture.bytes});
    });
}

/// The pictures come out of the program stream inside, with its times and dates.
Content RuvuHikPs()
{
    Content content = RuvuClip("HKH4", VX_ENCODE_H264, [](int i, Packet& picture) {
        return Ps::HikVideoPack(picture, Ps::kFirstPts + i * Ps::kFrameTicks);
    });
    Ps::DateLikeHik(content.video.Timed(Ps::kFirstMs, Ps::kFrameMs));
    return content;
}

/// The 40-byte media header in a frame of its own, then the stream in pieces that ignore its frames.
Content InRara(Content inner)
{
    ByteWriter out;
    out.Append(RaraFrame(0, Bytes(10, 0xEE))).Append(RaraFrame(1, Slice(inner.bytes, 0, 40)));
    for (size_t pos = 40; pos < inner.bytes.size(); pos += 900)
        out.Append(RaraFrame(0, Slice(inner.bytes, pos, 900)));
    inner.bytes = out;
    return inner;
}

} // namespace

Content RuvuH264()
{
    return RuvuClip("x264", VX_ENCODE_H264, [](int, Packet& picture) { return picture.bytes; });
}

Content RaraHikPrivate()
{
    return InRara(HikPrivateClip());
}

Content RaraHikPs()
{
    Content content{
        {},
        ClipTrack(H264Clip(), VX_ENCODE_H264).Timed(Ps::kFirstMs, Ps::kFrameMs).Numbered(1).Sound().Rated(kClipRate),
        Track{G711Clip(), VX_ENCODE_G711A}.Timed(Ps::kFirstMs, Ps::kFrameMs).Numbered(1).Sound().Sampled(8000, 1)};
    Ps::DateLikeHik(content.video);
    Ps::DateLikeHik(content.audio, content.video);
    ByteWriter out;
    out.Append(HikMediaInfoEx(2, 0x100));
    for (int i = 0; i < kClipFrames; ++i) {
        const uint64_t pts = Ps::kFirstPts + i * Ps::kFrameTicks;
        out.Append(Ps::HikVideoPack(content.video.packets[i], pts));
        out.Append(Ps::AudioPack(content.audio.packets[i].bytes, pts));
    }
    content.bytes = out;
    return InRara(content);
}

namespace {

const SampleRows kRows{
    {"RuvuH264", VX_STREAM_STAR, kBothRoads, RuvuH264},
    {"RuvuN264", VX_STREAM_STAR, kBothRoads, RuvuN264},
    {"RuvuKxav", VX_STREAM_STAR, kBothRoads, RuvuKxav},
    {"RuvuHikPrivate", VX_STREAM_STAR, kBothRoads, RuvuHikPrivate},
    {"RuvuHikPs", VX_STREAM_STAR, kBothRoads, RuvuHikPs},
    {"RaraHikPrivate", VX_STREAM_RARA, kStreamRoad, RaraHikPrivate},
    {"RaraHikPs", VX_STREAM_RARA, kStreamRoad, RaraHikPs},
};

} // namespace
} // namespace Tovra::Vexil::Testing
