/*
 * Checks how an MP4 file is turned into frames: their order, times, statuses and prefixes, reads
 * by index, and error codes. Many tests build a small file from Mp4Track tables, others have
 * ffmpeg write one and take ffmpeg's own reading of it as the reference. Either way FileRoad reads
 * the file, often by way of Parse, and the collected frames are compared field by field. Video,
 * Audio and H264Track give tracks with sound tables, of which a test replaces just the boxes it is
 * about. The nothrow array allocation is replaced for the whole test program, so the test that
 * sets the refusal flag has to clear it again.
 */
#include "Formats/Mp4Samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <new>
#include <optional>

namespace {

/// While set, every array that is asked for without exceptions is refused.
std::atomic<bool> g_refuseArrays{false};

} // namespace

// What the standard library does in its place, besides refusing.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    // The flag touches the nothrow form alone; throwing allocations, and with them the standard
    // containers, go on working while it is set.
    if (g_refuseArrays)
        return nullptr;
    // An exception that left this noexcept function would end the program, so a failed allocation
    // is turned into null here.
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace Tovra::Vexil::Testing {
namespace {

using Ints = std::vector<int>;
using Words = std::vector<uint32_t>;

// The ftyp box takes 16 bytes and the mdat header 8, hence 24. As moov comes last, changing its
// tables does not move the samples.
constexpr uint32_t kData = Mp4Movie::kDataOffset;
// As long as the size that Unit writes, so a sample of one unit keeps its length when the size
// gives way to the start code.
const Bytes kStartCode{0, 0, 0, 1};

/// Samples of 10, 11, 12... bytes.
std::vector<Bytes> Samples(int count)
{
    std::vector<Bytes> samples;
    // Length and letter both differ from sample to sample, so a wrong offset or order shows up:
    // ten 'a', eleven 'b', twelve 'c', which begin at 0, 10 and 21 within the track's data.
    for (int i = 0; i < count; ++i)
        samples.push_back(Bytes(10 + i, static_cast<uint8_t>('a' + i)));
    return samples;
}

// Pictures that are expected to come out just as they are stored. What is passed in `boxes` wins
// over the usual tables, because Trak inserts its own afterwards and a map's insert keeps a key
// that is already there.
Mp4Track Video(int count, std::map<std::string, Bytes> boxes = {})
{
    return {"vide", Mp4VideoStsd("s263"), Samples(count), std::move(boxes)};
}

// With the usual tables its samples last 40 ms, as those of Video do, so the two tracks alternate,
// picture first.
Mp4Track Audio(int count, std::map<std::string, Bytes> boxes = {})
{
    return {"soun", Mp4AudioStsd("samr"), Samples(count), std::move(boxes)};
}

// For version 0 headers and a creation time of 0; tests that need others fill an Mp4Movie
// themselves.
Bytes FileOf(std::vector<Mp4Track> tracks)
{
    return Mp4Movie{std::move(tracks)}.File();
}

/// Also checks that each frame reads the same by index.
Frames Parse(const Bytes& file, int result = VX_OK)
{
    const FileRoad road(file, VX_STREAM_MP4);
    // A differing result is reported without ending the test, and the frames are checked and
    // returned even where an error is expected, since a file may give frames and an error both.
    EXPECT_EQ(road.result, result);
    for (const Frame& frame : road.frames) {
        const Frame again = ReadByIndex(road.Handle(), frame.index.fileindex).value();
        EXPECT_EQ(again.body, frame.body);
        EXPECT_EQ(again.valid, frame.valid);
        EXPECT_EQ(again.encodetype, frame.encodetype);
    }
    return road.frames;
}

// In the order of delivery, which makes one stream that a decoder can read or that can be compared
// with ffmpeg's.
Bytes Joined(const Frames& frames, int frameType)
{
    return Concat(Bodies(OfType(frames, frameType)));
}

// The form in which the H.264 and H.265 samples here are stored: {0x65, 9, 9} becomes {0, 0, 0, 3,
// 0x65, 9, 9}.
Bytes Unit(const Bytes& nal)
{
    return ByteWriter().BE32(nal.size()).Append(nal);
}

Mp4Track H264Track(std::vector<Bytes> samples)
{
    // The box lists {0x67, 1} and {0x68, 2}, each behind a two-byte length. With a start code
    // before each, they make a configuration of 6 + 6 = 12 bytes in front of a key frame.
    const Bytes avcC = Mp4Box("avcC", {{1, 66, 0, 30, 0xFF, 0xE1, 0, 2, 0x67, 1, 1, 0, 2, 0x68, 2}});
    return {"vide", Mp4VideoStsd("avc1", avcC), std::move(samples)};
}

TEST(Mp4, GivesThePicturesAndSoundOfTheSource)
{
    const struct {
        const char* options;
        const char* extension;
        const char* videoFormat;
        const char* audioFormat;
        int audioType;
        int sampleRate;
    } cases[] = {
        {"-c:v libx264 -c:a aac -movflags faststart", "mp4", "h264", "adts", VX_ENCODE_AAC, 8000},
        {"-c:v libx264 -c:a aac", "mov", "h264", "adts", VX_ENCODE_AAC, 96000},
        {"-c:v libx265 -x265-params log-level=none -c:a libmp3lame", "mp4", "hevc", "data", VX_ENCODE_MP3, 44100},
        {"-c:v mpeg4 -c:a aac", "3gp", "m4v", "adts", VX_ENCODE_AAC, 16000},
        {"-c:v mjpeg -c:a libmp3lame", "mov", "mjpeg", "data", VX_ENCODE_MP3, 22050},
        {"-c:v mpeg2video -c:a mp2", "mp4", "mpegvideo", "data", VX_ENCODE_MP2, 16000},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.options);
        // Without an edit list ffmpeg does not shift or trim the streams on reading, so its output
        // covers the same samples.
        const std::string options = " -g 10 -use_editlist 0 -ar " + std::to_string(row.sampleRate) + " " + row.options;
        const std::string path = Ffmpeg(kVideoInput + " " + kAudioInput + options, row.extension);
        const Frames frames = Parse(ReadFile(path));
        EXPECT_EQ(OfType(frames, VX_FRAME_VIDEO).size(), size_t{kClipFrames});
        // Pictures are compared after decoding, because start codes and repeated parameter sets
        // make the bytes differ from those in the file. Sound is compared byte for byte with a
        // stream copy.
        EXPECT_EQ(DecodedChecksums(Joined(frames, VX_FRAME_VIDEO), row.videoFormat), DecodedChecksums(path, "-an"));
        EXPECT_EQ(Joined(frames, VX_FRAME_AUDIO),
                  ReadFile(Ffmpeg("-i " + path + " -map 0:a -c copy -f " + row.audioFormat, "bin")));
        EXPECT_EQ(OfType(frames, VX_FRAME_AUDIO).at(0).encodetype, row.audioType);
        EXPECT_EQ(OfType(frames, VX_FRAME_AUDIO).at(0).samplespersec, row.sampleRate);
    }
}

TEST(Mp4, SizesImaChunksByTheirPackets)
{
    // The first has tables of decoded samples, which outnumber the bytes of the file; the second lists its packets.
    for (const std::string codec : {"adpcm_ima_wav -ac 1", "adpcm_ima_qt -ac 2"}) {
        const std::string path = Ffmpeg(kAudioInput + " -ar 48000 -use_editlist 0 -c:a " + codec, "mov");
        // Compared with EXPECT_TRUE so that a failure prints the codec and not the whole of the
        // sound.
        EXPECT_TRUE(Joined(Parse(ReadFile(path)), VX_FRAME_AUDIO) == Concat(AudioPackets(path))) << codec;
    }
}

TEST(Mp4, ReportsRotation)
{
    const std::string upright = Ffmpeg(kVideoInput + " -c:v mpeg4", "mp4");
    // ffmpeg counts the other way round.
    for (const auto& [degrees, quarterTurns] : {std::pair{0, 0}, {270, 1}, {180, 2}, {90, 3}, {45, 0}}) {
        const std::string options = " -c copy -metadata:s:v rotate=" + std::to_string(degrees);
        // A turn of 45 degrees is no whole number of quarters and is expected to be reported as 0.
        EXPECT_EQ(FileRoad(Ffmpeg("-i " + upright + options, "mp4")).frames.at(0).rotationangle, quarterTurns);
    }
}

TEST(Mp4, InterleavesByDecodeTimeAndSummarizes)
{
    for (const int version : {0, 1}) {
        // At 8000 units a second, 4000 units are 500 ms, so sound is due at 0, 500, 1000 and 1500
        // ms, against pictures at 0, 250 and 500.
        Mp4Track audio = Audio(4, {{"stts", Mp4Words("stts", {1, 4, 4000})}});
        audio.timescale = 8000;
        const Mp4Track video = Video(3, {{"stts", Mp4Words("stts", {1, 3, 250})}});
        // Audio comes first in the movie, yet pictures are expected first at equal times. The
        // second video track must add nothing to the frames or counts. The creation time counts
        // seconds from 1904 and stands for 22:13:20 UTC on a day in November 2023, hence second
        // 20, and 21 from 1000 ms on.
        const Bytes file = Mp4Movie{{audio, video, Video(9)}, version, 3782844800}.File();
        const FileRoad road(file);

        EXPECT_EQ(Field(road.frames, &Frame::frametype),
                  (Ints{VX_FRAME_VIDEO, VX_FRAME_AUDIO, VX_FRAME_VIDEO, VX_FRAME_VIDEO, VX_FRAME_AUDIO, VX_FRAME_AUDIO,
                        VX_FRAME_AUDIO}));
        EXPECT_EQ(Field(road.frames, &Frame::timestamp), (Words{0, 0, 250, 500, 500, 1000, 1500}));
        EXPECT_EQ(Field(road.frames, &Frame::frameseq), (Ints{1, 1, 2, 3, 2, 3, 4}));
        EXPECT_EQ(Field(road.frames, &Frame::width), (Ints{176, 0, 176, 176, 0, 0, 0}));
        EXPECT_EQ(Field(road.frames, &Frame::second), (Ints{20, 20, 20, 20, 20, 21, 21}));
        EXPECT_EQ(road.frames.at(0).year, 2023);
        EXPECT_EQ(road.frames.at(0).rotationangle, 1);
        const VX_FILE_INFO& info = road.summary.value();
        // The duration of 3 seconds is that of the header boxes; the sample tables end after 2.
        // The largest sample is the fourth of the sound, 10 + 3 bytes, and the maximum is expected
        // 7 above it.
        EXPECT_EQ((Words{info.filelength, info.fileduration, info.videocount, info.audiocount, info.maxframesize}),
                  (Words{static_cast<uint32_t>(file.size()), 3, 3, 4, 13 + 7}));

        int count = 0;
        VX_INDEX_INFO entries[2];
        EXPECT_EQ(VX_GetIndexCount(road.Handle(), VX_MASK_AUDIO, &count), VX_OK);
        EXPECT_EQ(count, 4);
        // There is room for two of the four entries, and the count tells how many were written.
        // Indexes run over all frames, so the second sound frame is 4, behind three pictures and
        // one sound frame.
        EXPECT_EQ(VX_GetAllIndex(road.Handle(), VX_MASK_AUDIO, entries, nullptr, 2, &count), VX_OK);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(entries[1].fileindex, 4);
        // Seven frames have the indexes 0 to 6, so 7 is the first that must fail.
        EXPECT_FALSE(ReadByIndex(road.Handle(), 7));
    }
}

TEST(Mp4, GivesEachAudioTrackUpToEight)
{
    // Each audio track is numbered among the audio tracks, video first at equal times; those beyond eight are left out.
    std::vector<Mp4Track> tracks{Video(2)};
    // The rates differ by 1, which tells from a frame's rate which track it came from.
    for (int i = 0; i < 10; ++i)
        tracks.push_back({"soun", Mp4AudioStsd("samr", {}, 8000 + i), Samples(2)});
    const FileRoad road(FileOf(tracks));

    std::vector<uint8_t> channels;
    Ints rates, sequence;
    Words stamps;
    // Adds one expected frame to all four lists, which keeps them in step. Pictures count from 1
    // and are 40 ms apart.
    const auto expect = [&](int channel, int rate, int picture) {
        channels.push_back(static_cast<uint8_t>(channel));
        rates.push_back(rate);
        sequence.push_back(picture);
        stamps.push_back(static_cast<uint32_t>(picture - 1) * 40);
    };
    for (const int picture : {1, 2}) {
        expect(0, 0, picture);
        for (int track = 0; track < 8; ++track)
            expect(track, 8000 + track, picture);
    }
    EXPECT_EQ(Field(road.frames, &Frame::macurchannel), channels);
    EXPECT_EQ(Field(road.frames, &Frame::samplespersec), rates);
    EXPECT_EQ(Field(road.frames, &Frame::frameseq), sequence);
    EXPECT_EQ(Field(road.frames, &Frame::timestamp), stamps);
    // Eight tracks of two samples; the two tracks left out are not counted either.
    EXPECT_EQ(road.summary.value().audiocount, 16U);
}

TEST(Mp4, MeasuresTheRateOverEachGroupOfPictures)
{
    // Samples 2 and 5 are key frames. In units of 1/2000000000 s the first three samples last 25
    // ms and the last three 100 ms; the run of no samples between them must not shift anything.
    Mp4Track video = Video(
        6, {{"stss", Mp4Words("stss", {2, 2, 5})}, {"stts", Mp4Words("stts", {3, 3, 50000000, 0, 7, 3, 200000000})}});
    video.timescale = 2000000000;
    const Frames frames = Parse(FileOf({video}));
    EXPECT_EQ(Field(frames, &Frame::framesubtype),
              (Ints{VX_SUBTYPE_P, VX_SUBTYPE_I, VX_SUBTYPE_P, VX_SUBTYPE_P, VX_SUBTYPE_I, VX_SUBTYPE_P}));
    // The group from 25 to 175 ms has 3 pictures in 150 ms, which is 20 a second, and the last has
    // them 100 ms apart, which is 10. The picture before the first key frame belongs to no group
    // and has rate 0.
    EXPECT_EQ(Field(frames, &Frame::rate), (Ints{0, 20, 20, 20, 10, 10}));
    EXPECT_EQ(Field(frames, &Frame::timestamp), (Words{0, 25, 50, 75, 175, 275}));
}

TEST(Mp4, FollowsTheChunkTables)
{
    // The second run is empty.
    const std::map<std::string, Bytes> tables{{"stsc", Mp4Words("stsc", {3, 1, 2, 1, 2, 9, 1, 2, 1, 1})},
                                              {"stco", Mp4Words("stco", {3, kData, kData + 21, kData + 33})}};
    // Chunk 1 holds samples of 10 and 11 bytes, so chunk 2 begins 21 bytes in and chunk 3, after
    // 12 more, at 33. The run of 9 samples starts at chunk 2, as does the run behind it, and so
    // covers no chunk.
    const std::vector<Bytes> samples = Samples(4);
    EXPECT_EQ(Bodies(Parse(FileOf({{"vide", Mp4VideoStsd("m2v1"), samples, tables}}))), samples);

    // For this format a whole chunk makes one frame. The first spans two samples of 40 ms, so the
    // next is due at 80.
    const Frames chunks = Parse(FileOf({{"soun", Mp4AudioStsd("ima4"), samples, tables}}));
    EXPECT_EQ(Bodies(chunks), (std::vector{Concat({samples[0], samples[1]}), samples[2], samples[3]}));
    EXPECT_EQ(Field(chunks, &Frame::timestamp), (Words{0, 80, 120}));
}

TEST(Mp4, SurvivesBadTables)
{
    constexpr uint32_t kAll = 0xFFFFFFFF;
    const struct {
        const char* name;
        std::map<std::string, Bytes> boxes;
        // One status for each video frame that is expected, so an empty list means that the track
        // gives no frames. In every row the file as a whole still reads with VX_OK.
        Words statuses;
    } cases[] = {
        {"no tkhd", {{"tkhd", {}}}, {0, 0, 0}},
        {"a child of size 0", {{"junk", ByteWriter().BE32(0).Text("junk")}}, {0, 0, 0}},
        {"no stsc entries", {{"stsc", Mp4Words("stsc", {0})}}, {}},
        {"a count that wraps in 32 bits", {{"stts", Mp4Words("stts", {0x20000001, 3, 40})}}, {}},
        {"a count beyond its box", {{"stsz", Mp4Words("stsz", {0, 3, 10, 11})}}, {0, 0}},
        {"more sizes than times", {{"stts", Mp4Words("stts", {1, 1, 1})}}, {0}},
        {"too few chunks", {{"stsc", Mp4Words("stsc", {1, 1, 2, 1})}}, {0, 0, 17}},
        {"an offset that wraps", {{"stco", Mp4Words("co64", {1, kAll, kAll - 3})}}, {17, 17, 17}},
        {"billions of like samples",
         {{"stsz", Mp4Words("stsz", {800, kAll})}, {"stts", Mp4Words("stts", {1, kAll, 40})}},
         {0, 17}},
    };
    // The names tell what is broken. Where the count wraps, 0x20000001 entries of 8 bytes come to
    // 8 in 32 bits, just the one entry present. The co64 offset is 4 below 2^64, so adding a
    // sample of 10 bytes passes zero. The junk box sorts before the tables in the map, so they lie
    // behind it and must still be found.
    for (const auto& row : cases) {
        const Frames frames = Parse(FileOf({Video(3, row.boxes), Audio(2)}));
        EXPECT_EQ(Field(OfType(frames, VX_FRAME_VIDEO), &Frame::valid), row.statuses) << row.name;
        // A broken video track must not cost the sound anything. Moov places the audio by the real
        // samples, whatever the video tables claim.
        EXPECT_EQ(Bodies(OfType(frames, VX_FRAME_AUDIO)), Samples(2)) << row.name;
    }
}

TEST(Mp4, SamplesThatShareBytesOrCrossBlocksComeOutWhole)
{
    // Ten bytes, the size of the one audio sample below, whose table points at the same place.
    const Bytes unit = Unit({0x41, 1, 2, 3, 4, 5});
    Mp4Track video = H264Track({unit, unit});
    // Both pictures lie at the same offset, and the empty stss leaves no key frame, so no
    // configuration is put in front. Putting in the start code for one frame must not change the
    // bytes that the sound and the second picture still read.
    video.boxes = {{"stsc", Mp4Words("stsc", {1, 1, 1, 1})},
                   {"stco", Mp4Words("stco", {2, kData, kData})},
                   {"stss", Mp4Words("stss", {0})}};
    const Bytes converted = Concat({kStartCode, Slice(unit, 4)});
    EXPECT_EQ(Bodies(Parse(FileOf({video, Audio(1, {{"stco", Mp4Words("stco", {1, kData})}})}))),
              (std::vector{converted, unit, converted}));

    // Samples of 30000 to 360000 bytes. All pictures lie before the sound in the file, while
    // frames alternate between the two, so reading has to move back and forth.
    video = Video(12);
    for (unsigned i = 0; i < video.samples.size(); ++i)
        video.samples[i] = RandomBytes(30000 * (i + 1), i);
    EXPECT_TRUE(Bodies(OfType(Parse(FileOf({video, Audio(12)})), VX_FRAME_VIDEO)) == video.samples);
}

TEST(Mp4, PrefixesLeaveTheSamplesInFrontOfThemWhole)
{
    // In the file: key frame, picture, two AAC frames, a key frame larger than a block. The first AAC frame comes out
    // before the picture in front of it, the second after the key frame behind it.
    const Bytes first = Unit({0x65, 1, 2, 3});
    const Bytes picture = Unit({0x41, 4, 5, 6});
    const Bytes last = Unit(Concat({{0x65}, RandomBytes(300000)}));
    const std::vector<Bytes> sounds{RandomBytes(300, 1), RandomBytes(300, 2)};
    const uint32_t soundsAt = kData + first.size() + picture.size();
    // The sound is passed as if it were a video sample, only to place it between picture and last
    // key frame in mdat. The replaced stsz lists the three real pictures, and the chunk offsets
    // skip the 600 bytes of sound.
    Mp4Track video = H264Track({first, picture, Concat(sounds), last});
    video.boxes = {
        {"stsz", Mp4Words("stsz", {0, 3, uint32_t(first.size()), uint32_t(picture.size()), uint32_t(last.size())})},
        {"stsc", Mp4Words("stsc", {1, 1, 1, 1})},
        {"stco", Mp4Words("stco", {3, kData, kData + uint32_t(first.size()), soundsAt + 600})},
        {"stts", Mp4Words("stts", {1, 3, 20})},
        {"stss", Mp4Words("stss", {2, 1, 3})}};
    const Mp4Track audio{
        "soun", Mp4AudioStsd("mp4a", Mp4Esds(0x40, {0x12, 0x10})), sounds, {{"stco", Mp4Words("stco", {1, soundsAt})}}};

    const Frames frames = Parse(FileOf({video, audio}));
    // Pictures are due at 0, 20 and 40 ms, sound at 0 and 40.
    ASSERT_EQ(Field(frames, &Frame::frametype), (Ints{1, 2, 1, 1, 2}));
    const Bytes config = Concat({kStartCode, {0x67, 1}, kStartCode, {0x68, 2}});
    EXPECT_EQ(frames[0].body, Concat({config, kStartCode, Slice(first, 4)}));
    EXPECT_EQ(frames[2].body, Concat({kStartCode, Slice(picture, 4)}));
    EXPECT_TRUE(frames[3].body == Concat({config, kStartCode, Slice(last, 4)}));
    // Both sounds have 300 bytes, so the same seven header bytes must stand before each.
    const Bytes adtsHeader = Slice(frames[1].body, 0, 7);
    EXPECT_TRUE(frames[1].body == Concat({adtsHeader, sounds[0]}));
    EXPECT_TRUE(frames[4].body == Concat({adtsHeader, sounds[1]}));
}

TEST(Mp4, MarksSamplesThatItCannotGive)
{
    // Two samples for a chunk and a single chunk leave the third sample without a place. It comes
    // out as zeros of its listed size, 10 + 2 bytes, with offset -1.
    const Frames outside = Parse(FileOf({Video(3, {{"stsc", Mp4Words("stsc", {1, 1, 2, 1})}})}));
    EXPECT_EQ(outside.at(2).body, Bytes(12));
    EXPECT_EQ(outside.at(2).index.fileoffset, -1);

    // One sample is empty and one has 6 MiB. Both are marked and come without bytes, and the one
    // behind them must still be read from its right place, although the result is an error.
    Mp4Track video = Video(4);
    video.samples[1].clear();
    video.samples[2].resize(6 << 20);
    const Frames frames = Parse(FileOf({video}), VX_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(Field(frames, &Frame::valid),
              (Words{VX_STATUS_OK, VX_STATUS_BAD_SAMPLE, VX_STATUS_BAD_SAMPLE, VX_STATUS_OK}));
    EXPECT_EQ(Bodies(frames), (std::vector<Bytes>{video.samples[0], {}, {}, video.samples[3]}));
}

TEST(Mp4, GivesItsFramesWithoutRoomForTheirTable)
{
    const Bytes file = FileOf({Video(3), Audio(2)});
    std::optional<FileRoad> road;
    // Set just while the first road reads the file; the road below, which gives the frames to
    // compare with, needs its arrays.
    g_refuseArrays = true;
    road.emplace(file, VX_STREAM_MP4);
    g_refuseArrays = false;
    EXPECT_EQ(road->result, VX_ERR_OUT_OF_MEMORY);
    const Frames frames = FileRoad(file, VX_STREAM_MP4).frames;
    ASSERT_EQ(Bodies(road->frames), Bodies(frames));
    EXPECT_EQ(Field(road->frames, &Frame::timestamp), Field(frames, &Frame::timestamp));
    EXPECT_EQ(road->frames.back().index.fileindex, 4);

    VX_INDEX_INFO index = road->frames.back().index;
    VX_FRAME_INFO frame{};
    // Without the table frames cannot be found by index or counted by type, but the number of all
    // frames is still known.
    EXPECT_EQ(VX_GetFrameByIndex(road->Handle(), &index, &frame), VX_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(frame.framedata, nullptr);
    int count = -1;
    EXPECT_EQ(VX_GetIndexCount(road->Handle(), VX_MASK_ALL, &count), VX_OK);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(VX_GetIndexCount(road->Handle(), VX_MASK_AUDIO, &count), VX_ERR_OUT_OF_MEMORY);
}

TEST(Mp4, FindsTheMoovBox)
{
    const Mp4Movie movie{{Video(2)}};
    const Bytes moov = movie.Moov();
    const Bytes decoy = Mp4Box("moov");
    const struct {
        const char* name;
        // What follows the 45 bytes of ftyp and mdat. The empty decoy must be passed over with the
        // box around it; in the second row the 64-bit size of 24 is a header of 16 bytes and the
        // decoy's 8. The junk puts moov at 45 + 16384 - 51 = 16378, so that its type straddles the
        // 16 KiB mark.
        std::vector<Bytes> tail;
        int result;
    } cases[] = {
        {"behind an unknown box", {Mp4Box("uuid", {decoy}), moov}, VX_OK},
        {"behind a 64-bit size", {ByteWriter().BE32(1).Text("mdat").BE64(24), decoy, moov}, VX_OK},
        {"behind junk, across two probes", {Bytes(16 * 1024 - 51, 0xEE), moov}, VX_OK},
        {"behind a box of size 0", {ByteWriter().BE32(0).Text("free"), moov}, VX_OK},
        {"an interrupted recording", {ByteWriter().BE32(0).Text("mdat"), moov}, VX_ERR_BAD_FORMAT},
        {"cut short", {Slice(moov, 0, moov.size() - 1)}, VX_ERR_BAD_FORMAT},
        {"without tracks", {Mp4Movie{}.Moov()}, VX_ERR_BAD_FORMAT},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Parse(Concat({movie.Ftyp(), movie.Mdat(), Concat(row.tail)}), row.result).size(),
                  row.result == VX_OK ? 2U : 0U);
    }
}

TEST(Mp4, ReadsBeyondFourGigabytes)
{
    // The words 1, 0 are the high and low half of the one chunk offset, 2^32.
    const Mp4Movie movie{{Video(2, {{"stco", Mp4Words("co64", {1, 1, 0})}})}};
    const Bytes data = Concat(Samples(2));
    // The mdat box begins at 16, so this size ends it right behind the samples at 2^32, where moov
    // follows.
    const TempFile file(
        Concat({movie.Ftyp(), ByteWriter().BE32(1).Text("mdat").BE64((1ULL << 32) - 16 + data.size())}));
    const Bytes tail = Concat({data, movie.Moov()});
    // Seeking past the end saves writing the 4 GiB between. The stream is a temporary, so it is
    // closed, and its data written out, before the file is read.
    std::fstream(file.Path()).seekp(1LL << 32).write(reinterpret_cast<const char*>(tail.data()), std::ssize(tail));
    const FileRoad road(file.Path());
    EXPECT_EQ(Bodies(road.frames), Samples(2));
    EXPECT_EQ(ReadByIndex(road.Handle(), 1).value().body, Samples(2)[1]);
}

TEST(Mp4, PutsTheConfigurationBeforeKeyFramesThatLackIt)
{
    const Bytes slice{0x65, 9, 9};
    const Bytes sps{0x67, 7, 7};
    const Bytes config = Concat({kStartCode, {0x67, 1}, kStartCode, {0x68, 2}});
    // The SPS of the second sample lies right behind the first.
    const Mp4Track h264 = H264Track({Unit(slice), Concat({Unit(sps), Unit(slice)})});
    EXPECT_EQ(Bodies(Parse(FileOf({h264}))),
              (std::vector{Concat({config, kStartCode, slice}), Concat({kStartCode, sps, kStartCode, slice})}));

    // Read as a descriptor, the avcC of a long High profile SPS would name MPEG-2 video.
    Bytes longSps = RandomBytes(260);
    longSps[0] = 0x67;
    longSps[1] = 100;
    const Bytes longAvcC = Mp4Box("avcC", {{1, 100, 0, 40, 0xFF, 0xE1, 1, 4}, longSps, {1, 0, 2, 0x68, 2}});
    const Frame high = Parse(FileOf({{"vide", Mp4VideoStsd("avc1", longAvcC), {Unit(slice)}}})).at(0);
    EXPECT_EQ(high.encodetype, VX_ENCODE_H264);
    EXPECT_EQ(high.body, Concat({kStartCode, longSps, kStartCode, {0x68, 2}, kStartCode, slice}));

    // Two lists of parameter sets, the first with two entries and the second with one; all three
    // must come out in this order.
    const Bytes hvcC = Mp4Box("hvcC", {Bytes(22), {2, 33, 0, 2, 0, 1, 0xA, 0, 1, 0xB, 34, 0, 1, 0, 1, 0xC}});
    EXPECT_EQ(Parse(FileOf({{"vide", Mp4VideoStsd("hvc1", hvcC), {Unit(slice)}}})).at(0).body,
              Concat({kStartCode, {0xA}, kStartCode, {0xB}, kStartCode, {0xC}, kStartCode, slice}));

    // At these sizes one of the lengths has a low byte that would mislead.
    for (const size_t size : {240, 256}) {
        const Bytes vol = RandomBytes(size);
        // The second sample already starts with the configuration, so both must come out alike.
        const Bytes whole = Concat({vol, slice});
        const Mp4Track mpeg4{"vide", Mp4VideoStsd("mp4v", Mp4Esds(0x20, vol)), {slice, whole}};
        EXPECT_EQ(Bodies(Parse(FileOf({mpeg4}))), (std::vector{whole, whole}));
    }
}

TEST(Mp4, TakesAMissingPictureSizeFromTheFrames)
{
    Bytes file = ReadFile(Ffmpeg(kVideoInput + " -c:v libx264 -movflags faststart", "mp4"));
    // Zeroes the first match, which has to exist. With faststart the moov box lies in front of the
    // pictures, so the match is found in the headers and not in picture data.
    const auto erase = [&file](const Bytes& field) {
        std::fill_n(std::search(file.begin(), file.end(), field.begin(), field.end()), field.size(), 0);
    };
    erase(ByteWriter().BE16(kClipWidth).BE16(kClipHeight));
    // The tables now call every frame a key frame, and reads by index must add the same prefixes.
    erase(ByteWriter().Text("stss"));
    const Frames frames = Parse(file);
    EXPECT_EQ(Field(frames, &Frame::width), Ints(kClipFrames, kClipWidth));
    // Only the slice headers know of B frames.
    EXPECT_NE(std::ranges::count(frames, VX_SUBTYPE_B, &Frame::framesubtype), 0);
}

TEST(Mp4, DescribesAudio)
{
    // Headers of MPEG audio frames that differ in the layer. The object types and descriptors
    // below do not settle it, so the layer has to come from the sample.
    const Bytes layer2{0xFF, 0xF5, 0x88, 0};
    const Bytes layer3{0xFF, 0xF3, 0x84, 0};
    const struct {
        const char* name;
        Bytes stsd;
        Bytes sample;
        Ints expected; ///< Encode type, rate, channels, length.
    } cases[] = {
        {"AAC", Mp4AudioStsd("mp4a", Mp4Esds(0x40, {0x12, 0x10})), layer2, {26, 8000, 2, 11}},
        {"every optional ES field",
         Mp4AudioStsd("mp4a", Mp4Esds(0x40, {0x12, 0x10}, {0, 1, 0xE0, 0, 2, 3, 'u', 'r', 'l', 0, 3})),
         layer2,
         {26, 8000, 2, 11}},
        {"no rate, no channels", Mp4AudioStsd("mp4a", Mp4Esds(0x40, {0x10, 0}), 0), layer2, {26, 96000, 6, 11}},
        {"Layer III", Mp4AudioStsd("mp4a", Mp4Esds(0x69)), layer3, {33, 8000, 6, 4}},
        {"Layer II", Mp4AudioStsd("mp4a", Mp4Esds(0x6B, {1, 2})), layer2, {31, 8000, 6, 4}},
        {"a WAVE tag", Mp4AudioStsd({"ms\0\x55", 4}), layer3, {33, 8000, 6, 4}},
    };
    // The sample entry names 8000 Hz and 6 channels unless told otherwise. For AAC its rate wins
    // over that of the configuration, whose channel count wins in turn; where one has 0, the other
    // is used. AAC frames have 7 + 4 bytes, the others keep their 4.
    for (const auto& row : cases) {
        const Frame frame = Parse(FileOf({{"soun", row.stsd, {row.sample}}})).at(0);
        const auto length = static_cast<int>(frame.body.size());
        EXPECT_EQ((Ints{frame.encodetype, frame.samplespersec, frame.channels, length}), row.expected) << row.name;
    }
}

TEST(Mp4, LeavesOutVideoBytesOnceTheCallbackDeclines)
{
    const Bytes slice = Unit({0x65, 9, 9});
    const Bytes file = FileOf({H264Track({slice, slice, Unit({0x67, 7, 7})}), Audio(2)});
    const FileRoad road(file, VX_STREAM_MP4, {}, [](VX_HANDLE, const Frame&) { return -1; });
    const Frames video = OfType(road.frames, VX_FRAME_VIDEO);
    // Lengths stay those of the whole frames: 12 bytes of configuration and 7 of sample, or just 7
    // for the third, which brings its own SPS.
    EXPECT_EQ(Field(video, &Frame::framedatalen), (Words{19, 19, 7}));
    EXPECT_TRUE(video.at(1).body.empty());
    EXPECT_EQ(Bodies(OfType(road.frames, VX_FRAME_AUDIO)), Samples(2));
    // Index 2 is the second picture, behind a picture and a sound at 0 ms. Read by index it has
    // its bytes, which equal those of the first.
    EXPECT_EQ(ReadByIndex(road.Handle(), 2).value().body, video.at(0).body);
}

/// Only the sync samples are marked; the slice headers tell B pictures from P, also when the bytes are not wanted.
TEST(Mp4, TellsBPicturesFromTheirSliceHeaders)
{
    for (const std::string codec : {"libx264", "libx265 -x265-params log-level=none:info=0"}) {
        const std::string path = Ffmpeg(kVideoInput + "-g 10 -bf 2 -c:v " + codec, "mp4");
        Ints expected;
        for (const Packet& packet : VideoPackets(path))
            expected.push_back(packet.subtype);
        // Without a B picture in ffmpeg's output the comparison below would prove nothing.
        ASSERT_NE(std::ranges::count(expected, VX_SUBTYPE_B), 0) << codec;
        for (const int answer : {0, -1}) {
            const FileRoad road(path, VX_STREAM_MP4, {}, [answer](VX_HANDLE, const Frame&) { return answer; });
            EXPECT_EQ(Field(road.frames, &Frame::framesubtype), expected) << codec << answer;
            Ints read;
            // The file has no sound, so the index of a frame is the number of its picture.
            for (int n = 0; n < static_cast<int>(expected.size()); ++n)
                read.push_back(ReadByIndex(road.Handle(), n).value().framesubtype);
            EXPECT_EQ(read, expected) << codec << answer;
        }
    }
}

} // namespace
} // namespace Tovra::Vexil::Testing
