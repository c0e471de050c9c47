/*
 * Feeds MP3, MP2 and ADTS files to FileRoad, some encoded by ffmpeg and some put together from
 * hand-made frames, tags and junk. The encoded ones are checked against the packets that ffprobe
 * lists, the hand-made ones against the exact frames that went in. Time stamps are expected at the
 * end of a frame and add up whole milliseconds per frame, so the fraction is dropped before
 * summing. Streams are covered only to show that ADTS is recognised there and then refused.
 */
#include "Formats/AudioFileSamples.h"

#include <gtest/gtest.h>

namespace Tovra::Vexil::Testing {
namespace {

using Words = std::vector<uint32_t>;

/// Filled with what would pass for frames.
Bytes Id3Tag(size_t size)
{
    // The size is stored in groups of seven bits: 16384 becomes 00 01 00 00. The upper two groups
    // are written as one number, which holds for sizes below 1 << 21. The filler comes four bytes
    // at a time, so the size should be a multiple of four, or the tag grows longer than it states.
    ByteWriter tag;
    tag.Text("ID3").BE24(0x030000).BE16(size >> 14).U8(size >> 7 & 0x7F).U8(size & 0x7F);
    while (tag.Size() < 10 + size)
        tag.Append({0xFF, 0xFF, 0x10, 0});
    return tag;
}

/// 128 kbit/s at 44100 Hz.
const Bytes kMp3Frame = ByteWriter().BE32(0xFFFB9000).PadTo(417, 1);

/// Stereo, of 100 bytes.
Bytes AdtsFrame(uint32_t firstWord = 0xFFF15080, uint32_t statedLength = 100, uint32_t rawDataBlocks = 1)
{
    // The lower 11 bits of the length lie above the buffer fullness, which is all ones, and the
    // count of blocks less one. A length of 100 gives 0C 9F FC. The frame is 100 bytes long
    // whatever length it states, so a false length does not move what follows.
    return ByteWriter().BE32(firstWord).BE24(statedLength << 13 | 0x1FFC | (rawDataBlocks - 1)).PadTo(100, 1);
}

TEST(Mp3File, MeasuresEveryVersion)
{
    for (const int rate : {48000, 22050, 8000}) {
        const std::string path = Ffmpeg(kAudioInput + " -q:a 4 -write_xing 0 -ar " + std::to_string(rate), "mp3");
        const FileRoad road(path);
        EXPECT_EQ(road.frames.size(), AudioPackets(path).size());
        EXPECT_EQ(Concat(Bodies(road.frames)), Concat(AudioPackets(path)));
        EXPECT_EQ(road.frames.at(1).samplespersec, rate);
        // A frame has 1152 samples at 48000 Hz and 576 at the two lower rates. At 22050 Hz that is
        // 576000 / 22050 = 26 ms, and the second frame ends at 52.
        EXPECT_EQ(road.frames.at(1).timestamp, 2U * ((rate == 48000 ? 1152000 : 576000) / rate));
    }
}

TEST(Mp3File, AFileWithoutATagBeginsWithItsFirstFrame)
{
    const struct {
        std::string options;
        int rate;
        bool xing; ///< The first frame is a table of contents, which ffprobe leaves out.
    } cases[] = {
        {"-ar 44100 -write_xing 0", 44100, false},
        {"-ar 32000", 32000, true},
        {"-ar 48000", 48000, true},
        {"-ar 16000 -write_xing 0", 16000, false},
        {"-ar 22050", 22050, true},
        {"-ar 24000 -write_xing 0", 24000, false},
        {"-ar 8000 -write_xing 0", 8000, false},
        {"-ar 11025", 11025, true},
        {"-ar 12000 -write_xing 0", 12000, false},
        {"-c:a mp2 -ar 48000", 48000, false},
        {"-c:a mp2 -ar 24000", 24000, false},
    };
    for (const auto& [options, rate, xing] : cases) {
        SCOPED_TRACE(options);
        const bool layer2 = options.starts_with("-c:a mp2");
        // The option that leaves out the ID3v2 tag is passed for mp3 only.
        const std::string path =
            Ffmpeg(kAudioInput + (layer2 ? "" : "-id3v2_version 0 ") + options, layer2 ? "mp2" : "mp3");
        const FileRoad road(path);
        EXPECT_EQ(road.StreamType(), VX_STREAM_MP3);
        ASSERT_EQ(road.result, VX_OK);
        const Bytes frames = Concat(Bodies(road.frames));
        // With a table of contents the frames must add up to the whole file, as no tag is there;
        // without one, the packets of ffprobe are the measure.
        EXPECT_EQ(frames, xing ? ReadFile(path) : Concat(AudioPackets(path)));
        EXPECT_EQ(road.frames.size(), AudioPackets(path).size() + (xing ? 1 : 0));
        EXPECT_EQ(road.frames.at(1).samplespersec, rate);
    }
}

TEST(Mp3File, TakesNeitherTagsNorJunkForFrames)
{
    // The junk contains a true frame header with 20 of its 417 bytes, so a valid header alone must
    // not be enough to make a frame.
    const Bytes junk = Concat({Bytes(3), Slice(kMp3Frame, 0, 20), RandomBytes(50000)});
    const Bytes id3v1 = ByteWriter().Text("TAG").PadTo(128);
    const FileRoad road(Concat({Id3Tag(16384), kMp3Frame, junk, kMp3Frame, kMp3Frame, junk, kMp3Frame, id3v1}));
    EXPECT_EQ(Bodies(road.frames), std::vector(4, kMp3Frame));
    // The tag takes 10 + 16384 bytes. Each frame lasts 1152000 / 44100 = 26 ms, and the summary is
    // in milliseconds here.
    EXPECT_EQ(road.frames.at(0).index.fileoffset, 16394);
    EXPECT_EQ(road.summary.value().fileduration, 4U * 26);
}

TEST(Mp3File, NeedsATagSomewhere)
{
    // A lone frame without a tag is refused, though untagged files of many frames are read in the
    // test above.
    EXPECT_EQ(FileRoad(kMp3Frame, VX_STREAM_MP3).result, VX_ERR_BAD_FORMAT);
    // The tag starts on the last byte of the first 1 MiB, so its three letters lie on both sides
    // of that mark.
    EXPECT_EQ(FileRoad(Concat({Bytes((1 << 20) - 1), Id3Tag(0), kMp3Frame}), VX_STREAM_MP3).frames.size(), 1U);
}

TEST(AacFile, PassesOverWhatIsNoFrame)
{
    // The variants differ from the good frame in one respect each: rate index 13, the private bit,
    // nonzero layer bits, a length of 6 that is less than the header's 7, a CRC, and a second data
    // block.
    const Bytes good = AdtsFrame();
    const Bytes reservedRate = AdtsFrame(0xFFF17480);
    const Bytes privateBit = AdtsFrame(0xFFF15280);
    const Bytes layer1 = AdtsFrame(0xFFF35080);
    const Bytes tooShort = AdtsFrame(0xFFF15080, 6);
    const Bytes withCrc = AdtsFrame(0xFFF05080);
    const Bytes twoBlocks = AdtsFrame(0xFFF15080, 100, 2);
    // The first header straddles two blocks.
    const FileRoad road(
        Concat({Bytes((1 << 20) - 2), good, reservedRate, privateBit, layer1, tooShort, withCrc, twoBlocks}),
        VX_STREAM_AAC);
    EXPECT_EQ(Bodies(road.frames), (std::vector{good, withCrc, twoBlocks}));
    // One block lasts 1024000 / 44100 = 23 ms. The frame with two blocks counts 46, which takes
    // the last time from 46 to 92.
    EXPECT_EQ(Field(road.frames, &Frame::timestamp), (Words{23, 46, 92}));
    EXPECT_EQ(FileRoad(layer1, VX_STREAM_AAC).result, VX_ERR_BAD_FORMAT);
}

TEST(AacFile, StepsOverTheTagOfAnHlsSegment)
{
    // The time stamp passes for a header: FF F1 50 80.
    const Bytes tag = HlsTag(0x1FFF15080);
    // Those four bytes are the last of the tag and stand directly before the first true header, so
    // the offset checked below shows whether the tag was passed over as a whole.
    const Bytes segment = Concat({tag, Concat(AacClip())});
    const FileRoad road(segment);
    EXPECT_EQ(road.StreamType(), VX_STREAM_AAC);
    EXPECT_EQ(Bodies(road.frames), Bodies(FileRoad(Concat(AacClip())).frames));
    EXPECT_EQ(road.frames.at(0).index.fileoffset, std::ssize(tag));
    // No stream analyzer takes ADTS, with a tag or without.
    for (const size_t chunkSize : {size_t{1}, size_t{1400}, kWhole}) {
        StreamRoad stream;
        stream.Parse(segment, chunkSize);
        EXPECT_EQ(stream.StreamType(), VX_STREAM_AAC);
        EXPECT_EQ(stream.LastResult(), VX_ERR_STREAM_UNSUPPORTED);
    }
}

TEST(AudioFile, ReportsACutLastFrameWithoutIndexingIt)
{
    // The cut frame is still delivered, marked with a bad length and without an index number. The
    // index must count the whole frame only, so reading by index never meets the cut one.
    for (const int type : {VX_STREAM_MP3, VX_STREAM_AAC}) {
        const Bytes frame = type == VX_STREAM_MP3 ? kMp3Frame : AdtsFrame();
        const Bytes cut = Slice(frame, 0, 50);
        const FileRoad road(Concat({Id3Tag(0), frame, cut}), type);
        EXPECT_EQ(Bodies(road.frames), (std::vector{frame, cut}));
        EXPECT_EQ(Field(road.frames, &Frame::valid), (Words{VX_STATUS_OK, VX_STATUS_BAD_LENGTH}));
        EXPECT_EQ(road.frames.at(1).index.fileindex, -1);
        int count = 0;
        EXPECT_EQ(VX_GetIndexCount(road.Handle(), VX_MASK_AUDIO, &count), VX_OK);
        EXPECT_EQ(count, 1);
    }
}

} // namespace
} // namespace Tovra::Vexil::Testing
