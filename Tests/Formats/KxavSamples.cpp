/*
 * Builds KXAV and ZLAV streams from short clips, with the packets that should be read back from
 * them. KxavClip turns pictures into frames, the Encrypt methods change a frame's payload in place
 * and append the descriptor that tells how, and Build lays out head, descriptors, payload and
 * tail. A frame must therefore be encrypted before it is built. ClipContent joins the frames and
 * copies their times and numbers into the expected packets.
 */
#include "Formats/KxavSamples.h"

#include "Tools/Checksum.h"
#include "Tools/Decrypt.h"

#include <openssl/evp.h>

#include <numeric>

namespace Tovra::Vexil::Testing {
namespace {

// Input and output share one buffer. There is no final call, so a block mode needs a length in
// whole blocks, while OFB takes any length. The key must have the size the cipher expects, and
// `iv` may be null only for a mode without one, such as ECB.
void EncryptInPlace(const EVP_CIPHER* cipher, const uint8_t* key, const uint8_t* iv, uint8_t* bytes, size_t length)
{
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                  EVP_CIPHER_CTX_free);
    int written = 0;
    if (EVP_EncryptInit_ex(context.get(), cipher, nullptr, key, iv) != 1 ||
        EVP_EncryptUpdate(context.get(), bytes, &written, bytes, static_cast<int>(length)) != 1)
        throw std::runtime_error("cannot encrypt");
}

void EncryptBlocks(Bytes& payload, size_t offset, size_t length)
{
    // Only whole blocks are encrypted: of 70 bytes the first 64 change and the last 6 stay plain.
    EncryptInPlace(EVP_aes_128_ecb(), kAesKey.data(), nullptr, payload.data() + offset, length / 16 * 16);
}

/// With the times and numbers of the heads, the date, and the rates of the descriptors.
Content ClipContent(const std::vector<KxavFrame>& frames, std::vector<Packet> pictures, int encodeType)
{
    Content content{BuildKxav(frames),
                    ClipTrack(std::move(pictures), encodeType).Dated(kKxavTime).Sound().Rated(kClipRate),
                    Track{G711Clip(), VX_ENCODE_G711A}.Dated(kKxavTime).Sound().Sampled(8000, 1)};
    size_t counts[2] = {};
    for (const KxavFrame& frame : frames) {
        if (frame.type != kKxavData) {
            const bool sound = frame.type == kKxavAudio;
            // The flag picks the counter and the track, so the nth picture or sound frame stamps
            // the nth packet of its kind. at() throws if a stream has more frames of a kind than
            // its track has packets, for instance more pictures than G711Clip has pieces.
            Packet& packet = (sound ? content.audio : content.video).packets.at(counts[sound]++);
            packet.timestamp = frame.timestamp;
            packet.sequence = static_cast<int>(frame.sequence);
        }
    }
    return content;
}

std::vector<KxavFrame> AsZlav(std::vector<KxavFrame> frames)
{
    for (KxavFrame& frame : frames)
        frame.zlav = true;
    return frames;
}

std::vector<KxavFrame> EncryptedClip()
{
    auto frames = KxavClip(H264Clip(), kKxavCodecH264);
    // Pictures and sound alternate, so a step of three reaches both kinds: frame 0 is a picture
    // and frame 3 is sound, and both are encrypted whole.
    for (size_t i = 0; i < frames.size(); ++i)
        i % 3 == 0 ? frames[i].EncryptWhole() : frames[i].EncryptRange(5, frames[i].payload.size() / 2);
    return frames;
}

/// More keys than the ring holds, each brought by a frame that is encrypted under the one before.
Content RotatingKeys()
{
    std::vector<KxavFrame> frames{KeyBlockFrame(KeyRecord(0))};
    unsigned key = 0;
    for (KxavFrame& frame : KxavClip(H265Clip(), kKxavCodecH265)) {
        // The offset runs from 0 to 3 with the key number, leaving that many bytes plain at the
        // start of the payload.
        frames.push_back(frame.Encrypt256(KeyRecord(key), key % 4));
        if (frame.type == kKxavAudio) {
            // The next key travels under the current one, and the counter moves only afterwards.
            // Moving it earlier would encrypt the block under the key that it is meant to deliver.
            frames.push_back(KeyBlockFrame(KeyRecord(key + 1)).Encrypt256(KeyRecord(key)));
            ++key;
        }
    }
    return ClipContent(frames, H265Clip(), VX_ENCODE_H265);
}

/// Descriptors, variants, prefixes and watermarks around a clip.
Content Extras()
{
    auto frames = KxavClip(Mpeg4Clip(), kKxavCodecMpeg4);
    auto pictures = Mpeg4Clip();
    for (KxavFrame& frame : frames) {
        ByteWriter descriptors;
        // The added key frame descriptors place the picture in layer 1, so the other frames must
        // name that layer too, or they would not inherit from it. The clip's own descriptors come
        // last, so its size, codec and rate are the last ones read.
        descriptors.Append(frame.type == kKxavI ? EveryPictureDescriptor() : Bytes{0x94, 2, 1, 0})
            .Append(frame.descriptors);
        frame.descriptors = descriptors.U8(0x88).LE32(Crc32(frame.payload)).LE16(0).U8(2);
        if (frame.type == kKxavP && frame.sequence % 4 == 0) {
            frame.variant = 1;
            // KxavClip numbers its frames by picture index, so the sequence finds the packet.
            pictures[frame.sequence].subtype = VX_SUBTYPE_P_VARIANT1;
        }
    }
    frames.push_back({.type = kKxavData, .variant = 6, .payload = Watermark("TEXT", RandomBytes(40))});
    // The first byte of such a prefix is its own length, counting itself: 4 here leaves a body of
    // 9, 9, and 11 in the next frame leaves a single 9.
    frames.push_back({.type = kKxavData, .variant = 18, .payload = {4, 1, 2, 3, 9, 9}});
    frames.push_back({.type = kKxavData, .variant = 17, .payload = {11, 0, 1, 0, 2, 0, 3, 0, 0, 0, 4, 9}});
    Content content = ClipContent(frames, pictures, VX_ENCODE_MPEG4);
    // The milliseconds of descriptor 0xA0.
    for (Packet& picture : content.video.packets) {
        if (picture.subtype == VX_SUBTYPE_I)
            picture.date->millisecond = 500;
    }
    return content;
}

/// The size in the descriptors is wrong: the pictures' own counts.
Content Jpeg()
{
    auto pictures = JpegClip();
    auto frames = KxavClip(pictures, kKxavCodecJpeg);
    for (KxavFrame& frame : frames) {
        if (frame.type == kKxavI) {
            frame.type = kKxavJpeg;
            // Byte 2 is the width in units of 8, so 1 claims a picture 8 pixels wide.
            frame.descriptors[2] = 1;
            pictures[frame.sequence].subtype = VX_SUBTYPE_JPEG;
        }
    }
    return ClipContent(frames, pictures, VX_ENCODE_JPEG);
}

void SetAesKey(VX_HANDLE handle)
{
    SetKey(handle, VX_ENCRYPT_AES, kAesKey);
}

// The rows under kAesKey pass a function that sets it. The rotating keys need none, as the first
// one arrives in plain in the stream.
const SampleRows kRows{
    {"KxavH264", VX_STREAM_KXAV, kBothRoads,
     [] { return ClipContent(KxavClip(H264Clip(), kKxavCodecH264), H264Clip(), VX_ENCODE_H264); }},
    {"KxavAes", VX_STREAM_KXAV, kBothRoads, [] { return ClipContent(EncryptedClip(), H264Clip(), VX_ENCODE_H264); },
     true, SetAesKey},
    {"KxavRotatingKeys", VX_STREAM_KXAV, kBothRoads, RotatingKeys},
    {"KxavJpeg", VX_STREAM_KXAV, kBothRoads, Jpeg},
    {"KxavExtras", VX_STREAM_KXAV, kBothRoads, Extras},
    {"ZlavH265", VX_STREAM_ZLAV, kBothRoads,
     [] { return ClipContent(AsZlav(KxavClip(H265Clip(), kKxavCodecH265)), H265Clip(), VX_ENCODE_H265); }},
    {"ZlavAes", VX_STREAM_ZLAV, kBothRoads,
     [] { return ClipContent(AsZlav(EncryptedClip()), H264Clip(), VX_ENCODE_H264); }, true, SetAesKey},
};

} // namespace

const Bytes kAesKey = RandomBytes(16, 7);

Bytes KxavFrame::Build() const
{
    // The head takes 24 bytes and the tail 8, so an empty frame has 32. The same total is written
    // in the head and again in the tail.
    const size_t length = 24 + descriptors.size() + payload.size() + 8;
    ByteWriter frame;
    frame.Text(zlav ? "ZLAV" : "KXAV").U8(type).U8(variant).LE16(0).LE32(sequence).LE32(length);
    // One byte holds the size of the descriptor area, so it must stay within 255 bytes; key frames
    // in Extras use 198. The 0 behind it is the place of the check byte.
    frame.LE32(kKxavDate).LE16(timestamp).U8(descriptors.size()).U8(0);
    Bytes bytes = frame.Append(descriptors).Append(payload).Text(zlav ? "zlav" : "kxav").LE32(length);
    SealKxavHead(bytes);
    return bytes;
}

KxavFrame& KxavFrame::EncryptWhole()
{
    EncryptBlocks(payload, 0, payload.size());
    descriptors = ByteWriter().Append(descriptors).Append({0x89, 0, 0, 0});
    return *this;
}

KxavFrame& KxavFrame::EncryptRange(size_t offset, size_t length)
{
    EncryptBlocks(payload, offset, length);
    // The descriptor states the length as asked for, not the part that was encrypted: a range of
    // 40 bytes is written as 40, though only 32 of them change.
    descriptors = ByteWriter().Append(descriptors).U8(0x95).U8(0).LE16(offset).LE32(length);
    return *this;
}

KxavFrame& KxavFrame::Encrypt256(const Bytes& keyRecord, size_t offset)
{
    CVXDecrypt::KeyId id;
    CVXDecrypt::Key key;
    std::copy_n(&keyRecord[1], id.size(), id.begin());
    std::copy_n(&keyRecord[1 + id.size()], key.size(), key.begin());
    // The IV depends on the sequence number, so it must be set before this call.
    const Bytes iv = RandomBytes(16, sequence + 100);
    const size_t length = payload.size() - offset;
    EncryptInPlace(EVP_aes_256_ofb(), key.data(), iv.data(), payload.data() + offset, length);

    ByteWriter descriptor;
    // The second byte is the size of the whole descriptor: 3 + 3 + 3 + 16 + 2 + 16 + 1 = 44.
    descriptor.Append({0xB5, 44, 1})
        .LE24(offset)
        .LE24(length)
        .Append(id)
        .LE16(CVXDecrypt::KeyCheckValue(id, key).value());
    descriptors = Concat({descriptors, descriptor.Append(iv).U8(0)});
    return *this;
}

void SealKxavHead(Bytes& frame)
{
    // The sum of the 23 bytes ahead of it, cut to 8 bits: 300 would be stored as 44. Any later
    // change to the head needs a new seal.
    frame[23] = static_cast<uint8_t>(std::accumulate(frame.begin(), frame.begin() + 23, 0));
}

Bytes BuildKxav(const std::vector<KxavFrame>& frames)
{
    ByteWriter stream;
    for (const KxavFrame& frame : frames)
        stream.Append(frame.Build());
    return stream;
}

std::vector<KxavFrame> KxavClip(const std::vector<Packet>& pictures, uint8_t codecByte, bool withAudio)
{
    const auto audio = G711Clip();
    std::vector<KxavFrame> frames;
    for (uint32_t i = 0; i < pictures.size(); ++i) {
        // Picture 3 at 25 pictures a second gets 120. The field has 16 bits, so the time wraps
        // after about 65 seconds.
        const auto timestamp = static_cast<uint16_t>(i * 1000 / kClipRate);
        KxavFrame picture{.sequence = i, .timestamp = timestamp, .payload = pictures[i].bytes};
        if (pictures[i].subtype == VX_SUBTYPE_I)
            picture.descriptors = {0x80, 0, kClipWidth / 8, kClipHeight / 8, 0x81, 0, codecByte, kClipRate};
        else
            picture.type = pictures[i].subtype == VX_SUBTYPE_B ? kKxavB : kKxavP;
        frames.push_back(picture);
        if (withAudio)
            frames.push_back(
                {kKxavAudio, 0, i, timestamp, {0x83, 1, VX_ENCODE_G711A, 2}, audio[i % audio.size()].bytes});
    }
    return frames;
}

Bytes KeyRecord(unsigned number)
{
    return ByteWriter().U8(1).Append(RandomBytes(48, 1000 + number));
}

KxavFrame KeyBlockFrame(const Bytes& key)
{
    // The length counts the zero byte as well as the record: 50 for a record of 49 bytes.
    return {.type = kKxavData, .variant = 22, .payload = ByteWriter().U8(3).LE16(key.size() + 1).U8(0).Append(key)};
}

void SetKey(VX_HANDLE handle, unsigned keyType, const Bytes& key)
{
    // A handle that is not a stream's is tried as a file's. Any other result of the first call
    // ends the matter.
    if (VX_StreamEncryptKey(handle, keyType, key.data(), key.size()) == VX_ERR_INVALID_HANDLE)
        VX_FileEncryptKey(handle, keyType, key.data(), key.size());
}

Bytes EveryPictureDescriptor()
{
    // The runs of 0x81 are the data of 0x99 and 0xB4. A reader that stepped over those by a wrong
    // size would take the bytes for codec descriptors. Numbers are little-endian: 0x80, 0x07 is
    // 0x0780, or 1920.
    return Concat({
        {0x82, 1, 0, 0, 0x80, 0x07, 0x38, 0x04},
        {0x81, 0, 12, 30},
        {0x84, 0, 0, 0},
        {0x85, 1, 2, 3},
        {0x8A, 0, 8, 0, 0x30, 0x75, 0xE9, 0x03},
        {0x8B, 3, 0, 0},
        {0x91, 4, 5, 6, 0, 0, 0, 0},
        {0x92, 0, 7, 1, 8, 1, 0, 0},
        {0x93, 9, 10, 11, 12, 0, 0, 0},
        {0x94, 2, 1, 0},
        {0x99, 2, 1, 0x40, 0x01, 0xF0, 0x00, 0},
        Bytes(32, 0x81),
        {0x9A, 13, 14, 1, 15, 1, 16, 1},
        {0x9B, 16, 9, 4, 3, 0, 0, 0},
        {0x9C, 1, 2, 3, 3, 0, 0, 1, 's', 'i', 'g'},
        {0xA0, 0, 0xF4, 0x01},
        {0xA1, 0xFF, 0, 0},
        {0xB0, 10, 0x34, 0x12, 0, 0, 0, 2, 'b', '0'},
        {0xB1, 5, 'b', '1', '!'},
        {0xB2, 4, 3, 0},
        {0xB3, 8, 0x78, 0x56, 17, 18, 0x34, 0x12},
        {0xB4, 20, 1, 2},
        Bytes(16, 0x81),
    });
}

Bytes Watermark(std::string_view tag, const Bytes& data)
{
    // Tag, checksum and size make 12 bytes ahead of the data.
    return ByteWriter().Text(tag).LE32(Crc32(data)).LE32(data.size()).Append(data);
}

} // namespace Tovra::Vexil::Testing
