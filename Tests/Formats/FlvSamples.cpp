/*
 * Produces FLV recordings together with the tracks a parser should find in them, and registers
 * them as rows of kRows. H264 and Sorenson let ffmpeg write the file and read the expected packets
 * back from it. Mpeg4 starts from the expected tracks and wraps each packet in a tag with FlvTag
 * and FlvFile, which other tests also use for files of their own.
 */
#include "Formats/FlvSamples.h"

#include <gtest/gtest.h>

namespace Tovra::Vexil::Testing {
namespace {

std::string H264File()
{
    // -bf 2 allows B pictures, whose presentation order differs from their decoding order, so that
    // composition offsets matter.
    return Ffmpeg(kVideoInput + kAudioInput + "-c:v libx264 -g 10 -bf 2 -c:a aac -b:a 16k", "flv");
}

// Frames carry the tag's time, with the composition offset of an H.264 picture added, and a count of their kind.

/// The pictures come out in the byte stream format, which ExpectH264Pictures decodes.
Content H264()
{
    const std::string path = H264File();
    return {ReadFile(path),
            ClipTrack(Unseen(VideoPackets(path, Clock::kPresentation)), VX_ENCODE_H264)
                .Numbered(1)
                .Sound()
                .Rated(kClipRate),
            Track{WithBodies(AudioPackets(path, Clock::kPresentation), AacClip()), VX_ENCODE_AAC}
                .Numbered(1)
                .Sound()
                .Sampled(8000, 1)};
}

/// ffmpeg cannot read back the MPEG-4 that it writes into FLV, so these tags are built here.
Content Mpeg4()
{
    // The bytes stay empty until the tags are built from the packets of these very tracks.
    Content content{{},
                    ClipTrack(Mpeg4Clip(), VX_ENCODE_MPEG4).Timed(0, kClipFrameMs).Numbered(1).Sound().Rated(kClipRate),
                    Track{G711Clip(), VX_ENCODE_G711A}.Timed(0, kClipFrameMs).Numbered(1).Sound().Sampled(8000, 1)};
    std::vector<Bytes> tags;
    for (int i = 0; i < kClipFrames; ++i) {
        // The upper half of 0x29 is the frame type, here 2 for an inter picture, even for key
        // frames. The tag therefore does not tell which pictures are key frames.
        tags.push_back(FlvTag(kFlvVideo, Concat({{0x29}, content.video.packets[i].bytes}), kClipFrameMs * i));
        // The rate bits of 0x72 are 0, yet the track expects 8000 Hz, because G.711 has a fixed
        // rate.
        tags.push_back(FlvTag(kFlvAudio, Concat({{0x72}, content.audio.packets[i].bytes}), kClipFrameMs * i));
    }
    content.bytes = FlvFile(tags);
    return content;
}

Content Sorenson(const std::string& audioCodec, int audioType)
{
    // 11025 Hz is one of the four rates that the two rate bits of an audio tag can state.
    const std::string path = Ffmpeg(kVideoInput + kAudioInput + "-c:v flv -q:v 12 -ar 11025 -c:a " + audioCodec, "flv");
    return {ReadFile(path),
            ClipTrack(VideoPackets(path, Clock::kPresentation), VX_ENCODE_FLV1).Numbered(1).Sound().Rated(kClipRate),
            Track{AudioPackets(path, Clock::kPresentation), audioType}.Numbered(1).Sound().Sampled(11025, 1)};
}

void ExpectH264Pictures(const Frames& frames)
{
    const Frames video = OfType(frames, VX_FRAME_VIDEO);
    // Comparing decoded pictures allows the bytes to differ from those in the file, where units
    // have lengths in place of start codes. -an leaves out the sound.
    EXPECT_EQ(DecodedChecksums(Concat(Bodies(video)), "h264"), DecodedChecksums(H264File(), "-an"));
}

// MP3 is expected with an unknown codec, but with its times, rate and channels.
const SampleRows kRows{
    {"FlvH264Aac", VX_STREAM_FLV, kBothRoads, H264, true, nullptr, ExpectH264Pictures},
    {"FlvMpeg4G711", VX_STREAM_FLV, kBothRoads, Mpeg4},
    {"FlvSorensonMp3", VX_STREAM_FLV, kBothRoads, [] { return Sorenson("libmp3lame", VX_ENCODE_UNKNOWN); }},
    {"FlvSorensonPcm", VX_STREAM_FLV, kBothRoads, [] { return Sorenson("pcm_s16le", VX_ENCODE_PCM16); }},
};

} // namespace

Bytes FlvTag(int type, const Bytes& data, uint32_t timestamp)
{
    ByteWriter tag;
    // The low 24 bits of the time come first and the top 8 follow: 0x02000000 is written as 00 00
    // 00 and then 02.
    tag.U8(type).BE24(data.size()).BE24(timestamp).U8(timestamp >> 24).BE24(0).Append(data);
    // The size is taken before these four bytes are added, so it is 11 plus the data: 112 for 101
    // bytes.
    return tag.BE32(tag.Size());
}

Bytes FlvFile(const std::vector<Bytes>& tags)
{
    // Flags 5 announce audio (4) and video (1), and 9 is the length of this header. The last zero
    // is the PreviousTagSize in front of the first tag.
    return ByteWriter().Text("FLV").U8(1).U8(5).BE32(9).BE32(0).Append(Concat(tags));
}

} // namespace Tovra::Vexil::Testing
