/*
 * Builds byte streams out of short clips, each paired with the pictures and sound that should come
 * back from it. Small builders put a head in front of a payload, Interleave strings framed
 * pictures and audio together, and the sample table ties each stream to a function that makes its
 * content. HbBlocks cuts joined pictures into numbered blocks, so the pictures expected from them
 * come from HbPictures.
 */
#include "Formats/KXOldSamples.h"

#include "Formats/KxavSamples.h"

namespace Tovra::Vexil::Testing {
namespace {

constexpr size_t kHbBlockSize = 1024;
constexpr int kHbRate = 12;

/// Audio and video in turn, behind `audioLead` frames of audio alone. No frame has a time; each kind is counted.
Content Interleave(const std::vector<Bytes>& video, Track pictures, size_t audioHeaderSize, size_t audioLead)
{
    const auto audio = G711Clip();
    std::vector<Bytes> frames;
    // The loop lasts until both lists are used up. With a lead of 2 and 5 pictures it takes at
    // least 7 turns, and picture 0 goes out on turn 2, just ahead of audio piece 2.
    for (size_t i = 0; i < std::max(audio.size(), video.size() + audioLead); ++i) {
        if (i >= audioLead && i - audioLead < video.size())
            frames.push_back(video[i - audioLead]);
        if (i < audio.size())
            frames.push_back(KXOldAudio(audio[i].bytes, audioHeaderSize));
    }
    return {Concat(frames), Untimed(std::move(pictures)), Untimed({audio, VX_ENCODE_G711A}).Sampled(8000, 1)};
}

Content Kxpt()
{
    std::vector<Bytes> video;
    for (const Packet& picture : Mpeg4Clip())
        video.push_back(KxptFrame(picture.bytes));
    return Interleave(video, ClipTrack(Mpeg4Clip(), VX_ENCODE_MPEG4).Rated(kClipRate), 8, 0);
}

/// The key frames' date, which the sound after them takes too.
Content New(Track pictures, uint8_t keyHead, size_t keyHeaderSize, size_t audioLead)
{
    std::vector<Bytes> video;
    for (const Packet& picture : pictures.packets) {
        if (picture.subtype == VX_SUBTYPE_I) {
            const Bytes data = ByteWriter().BE32(0x1F1).U8(5).PadTo(16, 7).Text("motion");
            video.push_back(Concat(
                {NewKeyFrame{.head = keyHead, .headerSize = keyHeaderSize, .payload = picture.bytes}.Build(), data}));
        } else {
            // The two heads differ in the lowest bit, 0xFD with 0xFC and 0xFA with 0xFB, and this
            // header is 8 bytes shorter: 8 for 16, 12 for 20.
            video.push_back(NewPredictedFrame(keyHead ^ 1, keyHeaderSize - 8, picture.bytes));
        }
    }
    pictures.Dated(kKxavTime).Rated(kClipRate);
    Content content = Interleave(video, std::move(pictures), 8, audioLead);
    // With a lead of 3, pieces 0 to 2 precede the first key frame and stay undated; piece 3
    // follows it.
    for (size_t i = 0; i < content.audio.packets.size(); ++i)
        content.audio.packets[i].date = i < audioLead ? TimeInfo{} : kKxavTime;
    return content;
}

const SampleRows kRows{
    {"KXOldKxpt", VX_STREAM_KXOLD, kBothRoads, Kxpt},
    {"KXOldNew", VX_STREAM_KXOLD, kBothRoads, [] { return New(ClipTrack(H264Clip(), VX_ENCODE_H264), 0xFD, 16, 3); }},
    {"KXOldNewEvenKeys", VX_STREAM_KXOLD, kBothRoads,
     [] { return New(ClipTrack(Mpeg4Clip(), VX_ENCODE_MPEG4), 0xFA, 16, 0); }},
    {"KXOldNewLongHeaders", VX_STREAM_KXOLD, kBothRoads,
     [] { return New(ClipTrack(H264Clip(), VX_ENCODE_H264), 0xFD, 20, 0); }},
    // The rate of the block heads; their times do not reach the pictures.
    {"KXOldHb", VX_STREAM_KXOLD, kStreamRoad,
     [] { return Interleave(HbBlocks(), ClipTrack(HbPictures(), VX_ENCODE_MPEG4).Rated(kHbRate), 16, 2); }},
    {"KXOldAudioOnly", VX_STREAM_KXOLD, kBothRoads, [] { return Interleave({}, {}, 8, 0); }},
};

} // namespace

Bytes KXOldAudio(const Bytes& payload, size_t headerSize)
{
    return ByteWriter().BE32(0x1F0).U8(VX_ENCODE_G711A).U8(2).LE16(payload.size()).PadTo(headerSize, 9).Append(payload);
}

Bytes KxptFrame(const Bytes& payload)
{
    return ByteWriter().Text("KXPT").LE32(payload.size()).Append(payload);
}

Bytes NewKeyFrame::Build() const
{
    ByteWriter frame;
    frame.BE32(0x100 + head).U8(codingKind).U8(rateAndInterlace).U8(width / 8).U8(height / 8);
    // The year counts from 2000 in the top six bits, so 2063 is the last that fits. 2019 gives
    // 0x4C8A5ACB, the same as kKxavDate.
    frame.LE32(uint32_t(year - 2000) << 26 | 2 << 22 | 5 << 17 | 0x5ACB).LE24(payload.size());
    return frame.PadTo(headerSize, 9).Append(payload);
}

Bytes NewPredictedFrame(uint8_t head, size_t headerSize, const Bytes& payload)
{
    return ByteWriter().BE32(0x100 + head).LE24(payload.size()).PadTo(headerSize, 9).Append(payload);
}

std::vector<Packet> HbPictures()
{
    auto pictures = Mpeg4Clip();
    Bytes& last = pictures.back().bytes;
    // A total of 10000 bytes is 784 past a multiple of 1024, so 240 zeros are added. A total that
    // is already a multiple gets a whole block more.
    last.resize(last.size() + kHbBlockSize - Concat(pictures).size() % kHbBlockSize);
    return pictures;
}

std::vector<Bytes> HbBlocks(uint32_t firstNumber)
{
    const Bytes stream = Concat(HbPictures());
    std::vector<Bytes> blocks;
    for (size_t pos = 0; pos < stream.size(); pos += kHbBlockSize) {
        ByteWriter block;
        block.BE32(0x1F2).U8(0).U8(kHbRate << 3).LE16(kClipWidth / 16 << 3 | kClipHeight / 16 << 9).BE32(1549345391);
        // The size is read before the push, so the first block carries firstNumber itself.
        blocks.push_back(block.LE32(firstNumber + blocks.size()).Append(Slice(stream, pos, kHbBlockSize)));
    }
    return blocks;
}

} // namespace Tovra::Vexil::Testing
