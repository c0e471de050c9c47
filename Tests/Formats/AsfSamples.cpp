/*
 * Makes ASF and IFV files together with the tracks that a reader has to get out of them. Some
 * files come from ffmpeg, and their expected times and bodies are taken from ffprobe and the
 * elementary streams. The others are put together here: payloads go into packets of fixed size,
 * packets and stream headers into File, or pictures into the blocks of IfvFile. File and
 * expectation are built side by side, so a change to the times, numbering or bytes of one has to
 * be made in the other too. The rows in kRows tie each sample's name to the function that makes
 * it.
 */
#include "Formats/AsfSamples.h"

#include "Formats/HikPrivateSamples.h"
#include "Formats/PackedH264Samples.h"
#include "Formats/PsSamples.h"
#include "Formats/RiffSamples.h"

namespace Tovra::Vexil::Testing::Asf {
namespace {

/// Object numbers and offsets of four bytes, a replicated data length of one.
constexpr uint8_t kPropertyFlags = 0x7D;

// The constants hold the bytes in the order of the file, so they are written big-endian although
// the numbers around them are little-endian.
ByteWriter Guid(uint64_t head, uint64_t tail)
{
    return ByteWriter().BE64(head).BE64(tail);
}

// The size counts the object's own head, 16 bytes of GUID and 8 of size, so a body of 100 bytes
// gives 124.
Bytes Object(ByteWriter guid, const Bytes& body)
{
    return guid.LE64(24 + body.size()).Append(body);
}

Bytes StreamProperties(ByteWriter streamType, int number, const Bytes& typeSpecific)
{
    // The 24 zeros stand for the error correction type and the time offset. The length of 2
    // announces the two zeros at the very end, so these two numbers must change together.
    streamType.Fill(24).LE32(typeSpecific.size()).LE32(2).LE16(number).LE32(0).Append(typeSpecific).Fill(2);
    return Object(Guid(0x9107DCB7B7A9CF11, 0x8EE600C00C205365), streamType);
}

Bytes PayloadHead(const Payload& payload)
{
    // A replicated length of 1 marks a compressed payload, whose single byte is the time step
    // between its objects. Otherwise the data is the size of the whole object, its time and eight
    // zeros, cut to the length that the payload asks for.
    const Bytes replicated = payload.replicatedLength == 1
                                 ? Bytes{payload.timeDelta}
                                 : ByteWriter().LE32(payload.objectSize).LE32(payload.time).Fill(8).Get();
    ByteWriter head;
    // The top bit of the stream number marks a key frame: stream 1 becomes 0x81. The widths
    // written here have to match kPropertyFlags.
    head.U8(payload.stream | payload.key << 7).LE32(payload.object).LE32(payload.offset);
    return head.U8(payload.replicatedLength).Append(Slice(replicated, 0, payload.replicatedLength));
}

std::string FfmpegAsf(const std::string& codecs)
{
    return Ffmpeg(kVideoInput + kAudioInput + "-g 10 " + codecs, "asf");
}

/// ffprobe cannot tell apart the pictures that begin in one packet, but it can once H.264 is copied out of the file,
/// with the parameter sets that the header holds.
std::vector<int> PictureTypes(const std::string& path, int videoType)
{
    std::vector<int> types;
    if (videoType == VX_ENCODE_H264) {
        for (const Packet& packet :
             VideoPackets(Ffmpeg("-i \"" + path + "\" -map 0:v -c copy -bsf:v dump_extra -f h264", "h264")))
            types.push_back(packet.subtype);
        return types;
    }
    // This pattern holds only because FfmpegAsf asks for a key frame every 10 pictures and because
    // codecs with B pictures do not get here. JPEG pictures are all key frames.
    for (int i = 0; i < kClipFrames; ++i)
        types.push_back(i % 10 == 0 || videoType == VX_ENCODE_JPEG ? VX_SUBTYPE_I : VX_SUBTYPE_P);
    return types;
}

/// What ffmpeg writes before the first time, and ffprobe takes off.
constexpr int kPreroll = 3100;

/// Frames carry the presentation times of the payloads, which count the preroll, and a count of their kind.
Content FromFfmpeg(const std::string& codecs, int videoType, int audioType)
{
    const std::string path = FfmpegAsf(codecs);
    Content content{ReadFile(path),
                    ClipTrack(VideoPackets(path, Clock::kDecoding), videoType),
                    {AudioPackets(path, Clock::kDecoding), audioType}};
    const std::vector<int> types = PictureTypes(path, videoType);
    // Both calls of at() throw when ffmpeg delivers fewer pictures than the clip has, so a short
    // file cannot pass for a good sample.
    for (int i = 0; i < kClipFrames; ++i)
        content.video.packets.at(i).subtype = types.at(i);
    content.video.Shifted(kPreroll).Numbered(1).Sound().Rated(kClipRate);
    content.audio.Shifted(kPreroll).Numbered(1).Sound().Sampled(8000, 1);
    return content;
}

/// Payloads mark only the key frames; the slice headers tell B pictures from P.
Content H264WithAac(const std::string& bFrames)
{
    Content content = FromFfmpeg(bFrames + " -c:v libx264 -c:a aac -b:a 16k", VX_ENCODE_H264, VX_ENCODE_AAC);
    content.audio.packets = WithBodies(content.audio.packets, AacClip());
    return content;
}

/// A second language at twice the rate: each audio stream has its own format, times and count, and its own ADTS
/// header, as ffmpeg copies the stream out.
Content H264WithTwoAac()
{
    const std::string path = Ffmpeg(kVideoInput + kAudioInput +
                                        " -f lavfi -i sine=frequency=660:sample_rate=16000:duration=0.8 "
                                        "-map 0:v -map 1:a -map 2:a -g 10 -bf 0 -c:v libx264 -c:a aac -b:a 16k",
                                    "asf");
    Content content{ReadFile(path), ClipTrack(VideoPackets(path, Clock::kDecoding), VX_ENCODE_H264), {}};
    const std::vector<int> types = PictureTypes(path, VX_ENCODE_H264);
    for (int i = 0; i < kClipFrames; ++i)
        content.video.packets.at(i).subtype = types.at(i);
    content.video.Shifted(kPreroll).Numbered(1).Sound().Rated(kClipRate);
    // The number counts audio streams only, as in 0:a:1. The first stream fills content.audio;
    // moreAudio gets an entry only for the second, as the unchosen branch of the conditional is
    // not evaluated.
    for (const int stream : {0, 1}) {
        const std::string adts =
            Ffmpeg("-i \"" + path + "\" -map 0:a:" + std::to_string(stream) + " -c copy -f adts", "aac");
        Track track{WithBodies(AudioPackets(path, Clock::kDecoding, stream), AudioPackets(adts)), VX_ENCODE_AAC};
        track.Shifted(kPreroll).Numbered(1).Sound().Sampled(stream == 0 ? 8000 : 16000, 1);
        (stream == 0 ? content.audio : content.moreAudio.emplace_back()) = std::move(track);
    }
    return content;
}

/// The key frames get the headers back that the elementary stream has.
Content Mpeg4WithMp3()
{
    Content content = FromFfmpeg("-bf 0 -c:v mpeg4 -q:v 12 -c:a libmp3lame", VX_ENCODE_MPEG4, VX_ENCODE_MP3);
    content.video.packets = WithBodies(content.video.packets, Mpeg4Clip());
    return content;
}

/// Built, as ffmpeg writes no H.265 into ASF.
Content H265WithBFrames()
{
    // The encoder repeats its parameter sets at the key frames, because the stream header made
    // below is given no codec data. The pictures stay in decoding order and VideoObjects times
    // them by their place, so the expected times rise evenly despite the B pictures.
    const std::vector<Packet> pictures = VideoPackets(
        Ffmpeg(kVideoInput + "-g 10 -c:v libx265 -x265-params log-level=none:repeat-headers=1:bframes=2:info=0 -f hevc",
               "hevc"));
    return {File({VideoStream("H265")}, {VideoObjects(pictures)}),
            ClipTrack(pictures, VX_ENCODE_H265).Timed(0, kClipFrameMs).Numbered(1).Sound().Rated(kClipRate),
            {}};
}

/// `pack` gives the media object of a picture, and changes the picture into what has to come out.
Content Wrapped(std::string_view compression, int encodeType, const std::function<Bytes(int, Packet&)>& pack)
{
    Content content{
        {}, ClipTrack(H264Clip(), encodeType).Timed(0, kClipFrameMs).Numbered(1).Sound().Rated(kClipRate), {}};
    // The wrapped pictures are collected apart from the expected ones, because `pack` may change
    // the picture it gets. The number of objects so far is the index of the picture, and its
    // subtype is read after `pack` has run.
    std::vector<Packet> objects;
    for (Packet& picture : content.video.packets)
        objects.push_back({pack(static_cast<int>(objects.size()), picture), picture.subtype});
    content.bytes = File({VideoStream(compression)}, {VideoObjects(objects)});
    return content;
}

/// The frames are those of the program stream inside, with its times and dates.
Content HikPs()
{
    Content content = Wrapped("HKH4", VX_ENCODE_H264, [](int i, Packet& picture) {
        return Ps::HikVideoPack(picture, Ps::kFirstPts + i * Ps::kFrameTicks);
    });
    // Replaces the times set by Wrapped, which are those of the ASF payloads, with those that the
    // packs inside carry.
    Ps::DateLikeHik(content.video.Timed(Ps::kFirstMs, Ps::kFrameMs));
    return content;
}

Content HikPrivate()
{
    // The group header goes into the file but not into the expected picture. The block has to be
    // stored in the picture first, as the media object is then built from it.
    return Wrapped("hkh4", VX_ENCODE_HIK_PRIVATE, [](int, Packet& picture) {
        picture.bytes = HikBlock(kHikVideoBlock + picture.subtype, picture.bytes);
        return Concat({HikGroupHeader({}), picture.bytes});
    });
}

Content N264()
{
    return Wrapped("N264", VX_ENCODE_H264, [](int, Packet& picture) {
        std::vector<Bytes> units = N264Units(picture.bytes);
        // The first unit is brought to exactly 16 bytes before both the expected picture and the
        // file are made from the units, so the two agree.
        if (picture.subtype == VX_SUBTYPE_I)
            units.front().resize(16);
        picture.bytes = Concat(units);
        return WithLengths(units);
    });
}

/// Each picture follows a compressed payload with the two halves of its 40 ms of audio, in a packet of several
/// payloads for the even pictures and in one of its own for the odd ones.
Content CompressedG711()
{
    constexpr size_t kFirstPiece = 120;
    Content content{{}, ClipTrack(H264Clip(), VX_ENCODE_H264), {{}, VX_ENCODE_G711A}};
    const std::vector<Packet> sound = G711Clip();
    std::vector<Bytes> packets;
    uint32_t audioObject = 0;
    for (uint32_t i = 0; i < content.video.packets.size(); ++i) {
        const Bytes& samples = sound.at(i).bytes;
        const std::vector<Bytes> halves{Slice(samples, 0, samples.size() / 2), Slice(samples, samples.size() / 2)};
        // At 8000 samples a second, 40 ms of G.711 are 320 bytes, so each half has 160 bytes and
        // lasts the 20 ms given as the time step. One payload holds two media objects, hence the
        // object number grows by 2.
        const Payload audio = Compressed(kAudioStream, audioObject, halves, 40 * i, 20);
        audioObject += 2;
        for (const Bytes& half : halves)
            content.audio.packets.push_back({half});

        const Packet& picture = content.video.packets[i];
        const Payload piece{kVideoStream,
                            i,
                            Slice(picture.bytes, 0, kFirstPiece),
                            40 * i,
                            picture.subtype == VX_SUBTYPE_I,
                            0,
                            static_cast<uint32_t>(picture.bytes.size())};
        packets.push_back(i % 2 == 0 ? MultiplePacket({audio, piece}) : SinglePacket(audio));
        // An even picture has its first 120 bytes in the shared packet already. With 1000 bytes,
        // its remaining pieces begin at 120, 520 and 920, while those of an odd picture begin at
        // 0, 400 and 800. The object number and the full size stay the same in each piece, and
        // only data and offset change.
        for (uint32_t pos = i % 2 == 0 ? kFirstPiece : 0; pos < picture.bytes.size(); pos += 400) {
            Payload rest = piece;
            rest.data = Slice(picture.bytes, pos, 400);
            rest.offset = pos;
            packets.push_back(SinglePacket(rest));
        }
    }
    content.bytes = File({VideoStream("H264"), AudioStream(WaveFormatBytes(6, 1, 8000, 8))}, packets);
    // The second half of each payload comes one time step after the first.
    content.video.Timed(0, kClipFrameMs).Numbered(1).Sound().Rated(kClipRate);
    content.audio.Timed(0, kClipFrameMs / 2).Numbered(1).Sound().Sampled(8000, 1);
    return content;
}

// Each row gives a function instead of finished content, since making a sample can mean running
// ffmpeg several times.
const SampleRows kRows{
    {"AsfH264Aac", VX_STREAM_ASF, kFileRoad, [] { return H264WithAac("-bf 0"); }},
    {"AsfH264BFramesAac", VX_STREAM_ASF, kFileRoad, [] { return H264WithAac("-bf 2"); }},
    {"AsfTwoAudioStreams", VX_STREAM_ASF, kFileRoad, H264WithTwoAac},
    {"AsfMpeg4Mp3", VX_STREAM_ASF, kFileRoad, Mpeg4WithMp3},
    {"AsfJpegPcm", VX_STREAM_ASF, kFileRoad,
     [] { return FromFfmpeg("-c:v mjpeg -q:v 24 -c:a pcm_s16le -packet_size 700", VX_ENCODE_JPEG, VX_ENCODE_PCM16); }},
    {"AsfWmvG711", VX_STREAM_ASF, kFileRoad,
     [] { return FromFfmpeg("-c:v wmv2 -q:v 12 -c:a pcm_alaw", VX_ENCODE_WMV2, VX_ENCODE_G711A); }},
    {"AsfH265BFrames", VX_STREAM_ASF, kFileRoad, H265WithBFrames},
    {"AsfCompressedG711", VX_STREAM_ASF, kFileRoad, CompressedG711},
    {"AsfHikPs", VX_STREAM_ASF, kFileRoad, HikPs},
    {"AsfHikPrivate", VX_STREAM_ASF, kFileRoad, HikPrivate},
    {"AsfN264", VX_STREAM_ASF, kFileRoad, N264},
    {"IfvFileH264", VX_STREAM_IFV, kFileRoad,
     [] {
         return Content{
             IfvFile("H264", H264Clip()),
             ClipTrack(H264Clip(), VX_ENCODE_H264).Timed(0, kClipFrameMs).Numbered(1).Sound().Rated(kClipRate),
             {}};
     }},
    // Only the headers of the key frames give a rate.
    {"IfvFileMpeg4", VX_STREAM_IFV, kFileRoad,
     [] {
         return Content{IfvFile("m4s2", Mpeg4Clip()),
                        Track{Mpeg4Clip(), VX_ENCODE_MPEG4}.Timed(0, kClipFrameMs).Numbered(1).Sound(),
                        {}};
     }},
};

} // namespace

Bytes VideoStream(std::string_view compression, const Bytes& codecData)
{
    // The eleven bytes before the bitmap header hold the picture's width and height, a flag byte
    // and the length of the format data. All are left at zero.
    return StreamProperties(Guid(0xC0EF19BC4D5BCF11, 0xA8FD00805F5C442B), kVideoStream,
                            ByteWriter().Fill(11).Append(BitmapInfoBytes(compression, codecData)));
}

Bytes AudioStream(const Bytes& format, const Bytes& codecData, int number)
{
    return StreamProperties(Guid(0x409E69F84D5BCF11, 0xA8FD00805F5C442B), number,
                            ByteWriter().Append(format).LE16(codecData.size()).Append(codecData));
}

Payload Compressed(int stream, uint32_t object, const std::vector<Bytes>& objects, uint32_t time, uint8_t delta)
{
    // Each object is preceded by its length in one byte, so none may be longer than 255 bytes.
    ByteWriter data;
    for (const Bytes& bytes : objects)
        data.U8(bytes.size()).Append(bytes);
    // The offset into the media object holds the first object's time.
    return {
        .stream = stream, .object = object, .data = data, .offset = time, .replicatedLength = 1, .timeDelta = delta};
}

Bytes SinglePacket(const Payload& payload)
{
    const Bytes body = ByteWriter().Fill(6).Append(PayloadHead(payload)).Append(payload.data);
    ByteWriter packet;
    packet.Append({0x82, 0, 0, 0x10, kPropertyFlags});
    // The padding length is what remains after the 5 bytes so far, its own 2 and the body. The
    // body must therefore not exceed kPacketSize - 7, or the subtraction goes below zero. Readers
    // need the number, as a single payload carries no length of its own.
    return packet.LE16(kPacketSize - packet.Size() - 2 - body.size()).Append(body).PadTo(kPacketSize);
}

Bytes MultiplePacket(const std::vector<Payload>& payloads)
{
    ByteWriter packet;
    // The last byte holds the number of payloads in its low six bits, and the 0x80 says that
    // payload lengths take 16 bits: two payloads give 0x82. No padding length is written, because
    // those lengths already show where the data ends.
    packet.Append({0x01, kPropertyFlags}).Fill(6).U8(0x80 | payloads.size());
    for (const Payload& payload : payloads)
        packet.Append(PayloadHead(payload)).LE16(payload.data.size()).Append(payload.data);
    return packet.PadTo(kPacketSize);
}

Bytes VideoObjects(const std::vector<Packet>& pictures)
{
    constexpr uint32_t kPieceSize = 460;
    ByteWriter packets;
    for (uint32_t i = 0; i < pictures.size(); ++i) {
        const Bytes& bytes = pictures[i].bytes;
        // A picture of 1000 bytes is cut at 0, 460 and 920. Each piece names the size of the whole
        // picture, so a reader can tell when it is complete. A picture without bytes gets no
        // packet, but its number is still used up.
        for (uint32_t pos = 0; pos < bytes.size(); pos += kPieceSize)
            packets.Append(
                SinglePacket({kVideoStream, i, Slice(bytes, pos, kPieceSize), kClipFrameMs * i,
                              pictures[i].subtype == VX_SUBTYPE_I, pos, static_cast<uint32_t>(bytes.size())}));
    }
    return packets;
}

Bytes File(const std::vector<Bytes>& streams, const std::vector<Bytes>& packets, size_t packetSize)
{
    // The zeros before the packet size include the preroll, so files built here need no shift of
    // their times, unlike those of ffmpeg.
    const Bytes properties =
        Object(Guid(0xA1DCAB8C47A9CF11, 0x8EE400C00C205365), ByteWriter().Fill(68).LE32(packetSize).Fill(8));
    // The 6 zeros take the place of the object count and two reserved bytes; the 26 in the data
    // object stand for the file's GUID, the packet count and two more reserved bytes.
    return Concat(
        {Object(Guid(0x3026B2758E66CF11, 0xA6D900AA0062CE6C), Concat({Bytes(6), properties, Concat(streams)})),
         Object(Guid(0x3626B2758E66CF11, 0xA6D900AA0062CE6C), Concat({Bytes(26), Concat(packets)}))});
}

Bytes IfvFile(std::string_view codec, const std::vector<Packet>& pictures)
{
    ByteWriter objects;
    for (size_t first = 0; first < pictures.size(); first += 10) {
        const size_t count = std::min<size_t>(10, pictures.size() - first);
        // A block has a head of 48 bytes and an entry of 28 for each picture: ten pictures make
        // 328. The padding and fills below have to add up to these numbers.
        const size_t indexSize = 48 + 28 * count;
        ByteWriter entries;
        ByteWriter data;
        for (size_t i = first; i < first + count; ++i) {
            // Offsets count from the start of the file, across the file header, the earlier
            // blocks, this block's index and the pictures before this one. The entry must be
            // written before the picture is appended, or it would point behind it.
            entries.LE32(kIfvHeaderSize + objects.Size() + indexSize + data.Size()).LE32(pictures[i].bytes.size());
            // Times are in ticks of 90 to the millisecond, the rate that the stream header below
            // also names, so frames 40 ms apart differ by 3600.
            entries.LE32(90 * kClipFrameMs * i).Fill(8).LE32(pictures[i].subtype == VX_SUBTYPE_I ? 3 : 1).Fill(4);
            data.Append(pictures[i].bytes);
        }
        ByteWriter head = Guid(0x74D40618DFCA0945, 0xA4BA9AABCB96AAE8);
        head.LE32(indexSize + data.Size()).PadTo(28).LE32(count).PadTo(48);
        objects.Append(head.Get()).Append(entries.Get()).Append(data.Get());
    }
    // The four headers are padded to 68, 56, 48 and 28 bytes, and kIfvHeaderSize has to be their
    // sum of 200, because the picture offsets and the file size rest on it.
    return Concat({
        Guid(0x11D2D3ABBAA9CF11, 0x8EE600C00C205365).LE32(68).PadTo(60).LE32(kIfvHeaderSize + objects.Size()).PadTo(68),
        Guid(0x4152D1861D31D011, 0xA3A400A0C90348F6).LE32(56).LE32(90).PadTo(36).Text(codec).PadTo(56),
        Guid(0xE3CB1A4B0B10D011, 0xA39B00A0C90348F6).LE32(48).PadTo(32).Text("PCMU").PadTo(48),
        Guid(0x20DBFE4CF675CF11, 0x9C0F00A0C90349CB).LE32(28).PadTo(28),
        objects,
    });
}

} // namespace Tovra::Vexil::Testing::Asf
