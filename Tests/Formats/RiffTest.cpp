/*
 * Builds small AVI and WAV inputs out of chunks, parses them and compares the frames with values
 * worked out by hand. Several inputs go through the stream parser twice, a byte at a time and
 * whole, so that heads split between two calls are covered. Some go through the file reader, which
 * leaves out the empty picture that the stream reports as bad. The tests share nothing but
 * constant chunks and helpers, so their order does not matter.
 */
#include "Formats/RiffSamples.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace Tovra::Vexil::Testing {
namespace {

using Stamps = std::vector<uint32_t>;

// The even length needs no pad byte, so a chunk of it is exactly 28 bytes and ends with its
// payload. A run of 0xAA cannot be taken for a chunk id.
const Bytes kPayload(20, 0xAA);
const Bytes kVideoChunk = RiffChunk("00dc", kPayload);
const Bytes kAudioChunk = RiffChunk("01wb", Bytes(320, 0xAA));

Frames ParseAvi(const std::vector<Bytes>& streams, const std::vector<Bytes>& chunks, size_t chunkSize = kWhole)
{
    return ParseStream(AviFile(streams, chunks), VX_STREAM_AVI, chunkSize);
}

// `dataSize` is written as given and need not match the length of `rest`, so a test can declare
// too little or an endless size. Four dots fill the place of the RIFF size, which is no real
// length either.
Bytes WavFile(const Bytes& format, uint32_t dataSize, const Bytes& rest)
{
    const Bytes data = ByteWriter().Text("data").LE32(dataSize).Append(rest);
    return ByteWriter().Text("RIFF....WAVE").Append(RiffChunk("fmt ", format)).Append(data);
}

TEST(Avi, NamesTheVideoCodecWhateverItsCase)
{
    const std::pair<std::string_view, int> cases[] = {{"Avc1", 2},  {"mp4v", 1},  {"GTM4", 1},  {"MMJP", 3}, {"", 52},
                                                      {"Y8  ", 52}, {"I4FB", 52}, {"mp41", 37}, {"VID ", 0}};
    for (const auto& [name, encodeType] : cases) {
        // The same H.264 picture must come out as 2, 3, 52, 37 or 0 by the name alone. Only the
        // names for type 1 get a picture of their own kind.
        const Bytes picture = (encodeType == 1 ? Mpeg4Clip() : H264Clip())[0].bytes;
        EXPECT_EQ(ParseAvi({AviVideoStream(name)}, {RiffChunk("00db", picture)}).at(0).encodetype, encodeType) << name;
    }
}

TEST(Avi, TimesVideoByTheRoundedRateAndKeepsThePlaceOfDroppedPictures)
{
    // 30000 / 1001 is rounded to 30 pictures a second. The empty third chunk still uses up the
    // slot at 66 ms, so the picture behind it falls at 3 * 1000 / 30 = 100.
    const Bytes file =
        AviFile({AviVideoStream("MJPG", 30000, 1001)}, {kVideoChunk, kVideoChunk, RiffChunk("00dc", {}), kVideoChunk});
    EXPECT_EQ(Field(ParseStream(file), &Frame::valid),
              (Stamps{VX_STATUS_OK, VX_STATUS_OK, VX_STATUS_BAD_LENGTH, VX_STATUS_OK}));

    // The file reader drops the empty picture and numbers the rest without a gap, so only the
    // times show that one is missing.
    const FileRoad road(file);
    ASSERT_EQ(Field(road.frames, &Frame::timestamp), (Stamps{0, 33, 100}));
    EXPECT_EQ(Field(road.frames, &Frame::frameseq), (std::vector{1, 2, 3}));
    const Frame& last = road.frames.back();
    EXPECT_EQ(std::tuple(last.rate, last.ratevalue, last.ratedenominator), std::tuple(30, 30000, 1001));
    // The last chunk ends the file and has no pad byte, so its body begins 20 bytes before the
    // end.
    EXPECT_EQ(last.index.bodyoffset, std::ssize(file) - std::ssize(kPayload));
    EXPECT_EQ(road.summary->framecount, 3U);

    // A rate and scale of 0 must not lead to a division by zero; pictures then follow each other
    // every 40 ms.
    EXPECT_EQ(ParseAvi({AviVideoStream("MJPG", 0, 0)}, {kVideoChunk, kVideoChunk}).at(1).timestamp, 40U);
}

TEST(Avi, DescribesAndTimesAudio)
{
    struct Case {
        Bytes format;
        int encodeType;
        int bitsPerSample;
        uint32_t duration;
    };
    // 320 bytes are 80 stereo samples of 16 bits, or 10 ms at 8000 Hz, and 40 ms as 8-bit mono.
    // The G.711 row has neither rate nor channels, so its time stands still. The 24 ms for MP3 are
    // one frame of 1152 samples at 48000 Hz.
    const Case cases[] = {
        {WaveFormatBytes(1, 2, 8000, 16), VX_ENCODE_PCM16, 16, 10},
        {WaveFormatBytes(1, 1, 8000, 8), VX_ENCODE_PCM8, 8, 40},
        {WaveFormatBytes(1, 1, 8000, 24), VX_ENCODE_UNKNOWN, 0, 0},
        {WaveFormatBytes(6, 0, 0, 8, 1), VX_ENCODE_G711A, 8, 0},
        {WaveFormatBytes(0x55, 2, 48000, 0, 1152), VX_ENCODE_MP3, 16, 24},
    };
    for (const Case& test : cases) {
        // Both chunks are alike, so the time of the second is the duration of the first. Their id
        // names stream 1 although only stream 0 is listed, and they still get the format of the
        // one audio stream.
        const Frame second = ParseAvi({AviAudioStream(test.format)}, {kAudioChunk, kAudioChunk}).at(1);
        EXPECT_EQ(std::tuple(second.encodetype, second.bitspersample, second.timestamp),
                  std::tuple(test.encodeType, test.bitsPerSample, test.duration));
    }
}

TEST(Avi, EachAudioStreamIsATrackOfItsOwn)
{
    // The digits of an id number the streams of every kind; the tracks are numbered among the audio streams. Only 100
    // streams can be named, and a chunk of a stream that is not audio belongs to the first track.
    std::vector<Bytes> streams{AviAudioStream(WaveFormatBytes(1, 1, 8000, 16)), AviVideoStream("MJPG")};
    // A rate of its own for each stream shows which format a frame was given. Stream 99 is made
    // with i = 97, so it has 16097 Hz, and it is track 98 because the video stream is not counted.
    for (int i = 0; i < 200; ++i)
        streams.push_back(AviAudioStream(WaveFormatBytes(1, 2, 16000 + i, 16)));
    const std::vector<std::string_view> ids{"02wb", "00wb", "99wb", "02wb", "01wb"};
    std::vector<Bytes> chunks;
    for (const std::string_view id : ids)
        chunks.push_back(RiffChunk(id, Bytes(320, 0xAA)));

    const Frames frames = ParseAvi(streams, chunks);
    ASSERT_EQ(frames.size(), ids.size());
    EXPECT_EQ(Field(frames, &Frame::macurchannel), (std::vector<uint8_t>{1, 0, 98, 1, 0}));
    EXPECT_EQ(Field(frames, &Frame::samplespersec), (std::vector{16000, 8000, 16097, 16000, 8000}));
    EXPECT_EQ(Field(frames, &Frame::frameseq), (std::vector{1, 1, 1, 2, 2}));
    // Each track has its own clock. The second "02wb" follows 320 bytes of 16-bit stereo at 16000
    // Hz, or 5 ms, and "01wb" follows 20 ms of the first track.
    EXPECT_EQ(Field(frames, &Frame::timestamp), (Stamps{0, 0, 0, 5, 20}));
}

TEST(Avi, StepsOverTheChunksOfStreamsThatGiveNoFrames)
{
    // A text stream between the video and the sound, and a palette change.
    const Bytes text = RiffList("strl", {RiffChunk("strh", ByteWriter().Text("txts").Append(Bytes(52)))});
    // The text stream has no format chunk but still takes number 1, so the sound is "02wb". It is
    // not counted as a track, so the sound keeps channel 0.
    const std::vector<Bytes> streams{AviVideoStream("MJPG"), text, AviAudioStream(WaveFormatBytes(1, 1, 8000, 16))};
    const std::vector<Bytes> chunks{kVideoChunk, RiffChunk("01tx", ByteWriter().Text("odd text")),
                                    RiffChunk("02wb", Bytes(320, 0xAA)), RiffChunk("00pc", Bytes(4)), kVideoChunk};
    for (const size_t chunkSize : {size_t{1}, kWhole}) {
        const Frames frames = ParseAvi(streams, chunks, chunkSize);
        ASSERT_EQ(frames.size(), 3U);
        EXPECT_EQ(Bodies(Sound(frames)), (std::vector{kPayload, Bytes(320, 0xAA), kPayload}));
        EXPECT_EQ(Field(frames, &Frame::macurchannel), (std::vector<uint8_t>{0, 0, 0}));
        EXPECT_EQ(frames[1].samplespersec, 8000);
    }
}

TEST(Avi, AacWithoutAConfigurationStaysRaw)
{
    // Must stand before the file is opened, or a message logged on opening would be missed.
    const LogCapture log;
    // The format ends before cbSize and so brings no codec data to make ADTS headers from. The
    // payload must then come out unchanged, both in sequence and by index.
    const FileRoad road(AviFile({AviAudioStream(WaveFormatBytes(0xFF, 1, 8000, 16))}, {RiffChunk("00wb", kPayload)}));
    EXPECT_EQ(Bodies(road.frames), std::vector<Bytes>{kPayload});
    EXPECT_EQ(ReadByIndex(road.Handle(), 0).value().body, kPayload);
    EXPECT_TRUE(log.Contains("No Codec Data for aac!"));
}

TEST(Avi, AWrongSizeCostsOneChunk)
{
    for (const std::string_view id : {"00dc", "JUNK"}) {
        // The true size is 20. A size of 6 ends inside the payload, 40 reaches 20 bytes into the
        // next chunk, and 0xFFFFFFF8 plus the 8 bytes of the head wraps to 0 in 32 bits.
        for (const uint32_t size : {6U, 40U, 100000U, 0x7FFFFFFFU, 0xFFFFFFF8U}) {
            for (const size_t chunkSize : {size_t{1}, kWhole}) {
                SCOPED_TRACE(std::string(id) + " of " + std::to_string(size));
                const Bytes damaged = ByteWriter().Text(id).LE32(size).Append(kPayload);
                const Frames frames =
                    ParseAvi({AviVideoStream("MJPG")}, {kVideoChunk, damaged, kVideoChunk, kVideoChunk}, chunkSize);
                EXPECT_EQ(Bodies(Sound(frames)), std::vector(3, kPayload));
                // A chunk that would end behind the input cannot be told from one that is cut off.
                if (id == "00dc" && size != 100000) {
                    ASSERT_EQ(Field(frames, &Frame::timestamp), (Stamps{0, 40, 80, 120}));
                    // The damaged picture is reported with its head as part of the body, and it
                    // keeps its slot at 40 ms.
                    EXPECT_EQ(std::tie(frames[1].body, frames[1].data), std::tie(damaged, damaged));
                }
            }
        }
    }
}

TEST(Avi, AnEmptyChunkEndsAtTheFirstHeadBehindItsSize)
{
    const Bytes empty = RiffChunk("00dc", {});
    // Right behind; behind a pad byte that a writer put anyway; at a word whose first character is not looked at;
    // behind bytes that begin no head.
    const std::pair<Bytes, size_t> cases[] = {{{}, 8}, {{0}, 9}, {{'9', 'd', 'b'}, 7}, {{'x', 'y', 'z', 'w'}, 12}};
    // The third case ends at 7, inside the chunk's own size field: its last zero byte and "9db"
    // form a word that passes for a head, as the first character is ignored.
    for (const auto& [after, length] : cases) {
        const Bytes chunk = Concat({empty, after});
        for (const size_t chunkSize : {size_t{1}, kWhole}) {
            SCOPED_TRACE(std::to_string(length) + " in chunks of " + std::to_string(chunkSize));
            const Frames frames = ParseAvi({AviVideoStream("MJPG")}, {kVideoChunk, chunk, kVideoChunk}, chunkSize);
            ASSERT_EQ(frames.size(), 3U);
            EXPECT_EQ(frames[1].valid, VX_STATUS_BAD_LENGTH);
            EXPECT_EQ(frames[1].data, Bytes(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(length)));
            EXPECT_EQ(Bodies(Sound(frames)), std::vector(2, kPayload));
        }
    }
}

TEST(Avi, AHeaderListThatIsTooLongEndsAtTheMovie)
{
    constexpr size_t kHeaderListSizeOffset = 16;
    // By 256 bytes, by 16 MiB, and by far more than a frame may hold.
    for (const auto& [byte, value] : {std::pair{1, 0x01}, {3, 0x01}, {3, 0x7F}}) {
        Bytes file = AviFile({AviVideoStream("MJPG")}, std::vector(20, kVideoChunk));
        // The size is little-endian, so adding 1 to byte 1 adds 256. The true size is 192, so no
        // byte overflows. The list then seems to end at 468, in the middle of the pictures, and
        // still none may be lost.
        file[kHeaderListSizeOffset + byte] += value;
        for (const size_t chunkSize : {size_t{1400}, kWhole}) {
            EXPECT_EQ(Field(ParseStream(file, VX_STREAM_AVI, chunkSize), &Frame::encodetype),
                      std::vector<int>(20, VX_ENCODE_JPEG))
                << byte << " " << chunkSize;
        }
    }
}

TEST(Avi, ReadsFromInsideTheMovieListUpToTheIndex)
{
    // The index holds a whole video chunk, which must not become a frame, nor may the two behind
    // the index. "x0dc" has no stream number and gives none either.
    const Bytes bytes = Concat({kVideoChunk, RiffChunk("x0dc", kPayload), kAudioChunk, RiffChunk("idx1", kVideoChunk),
                                kVideoChunk, kVideoChunk});
    for (const size_t chunkSize : {size_t{1}, kWhole}) {
        const Frames frames = ParseStream(bytes, VX_STREAM_AVI, chunkSize);
        EXPECT_EQ(Field(frames, &Frame::frametype), (std::vector<int>{VX_FRAME_VIDEO, VX_FRAME_AUDIO}));
        EXPECT_EQ(Field(frames, &Frame::valid), (Stamps{VX_STATUS_OK, VX_STATUS_OK}));
        // Without stream lists the codecs are unknown, but the ids still tell picture from sound.
        EXPECT_EQ(Field(frames, &Frame::encodetype), (std::vector{0, 0}));
    }
}

TEST(Wav, CutsTheDeclaredDataAndFlushesTheTail)
{
    const Bytes format = WaveFormatBytes(1, 2, 44100, 16);
    const Bytes samples = RandomBytes(10000);
    // Of the 10000 bytes only the declared 5000 are samples: one full frame of 4096 and the
    // remaining 904.
    EXPECT_EQ(Field(ParseStream(WavFile(format, 5000, samples)), &Frame::framebodylen), (Stamps{4096, 904}));

    // A size of 0 is left by a writer that never came back to fill it in.
    for (const uint32_t endlessSize : {0xFFFFFFFFU, 0U}) {
        StreamRoad endless;
        // The header takes 44 bytes, so the first call brings 1000 samples' bytes and no frame
        // ends on a call's border. The last 1808 bytes wait for the flush.
        const Frames frames = endless.Feed(WavFile(format, endlessSize, samples), 1044);
        ASSERT_EQ(Bodies(frames), (std::vector{Slice(samples, 0, 4096), Slice(samples, 4096, 4096)})) << endlessSize;
        EXPECT_EQ(std::tuple(frames[1].frameseq, frames[1].channels, frames[1].samplespersec), std::tuple(2, 2, 44100));
        EXPECT_EQ(Bodies(endless.Flush()), std::vector<Bytes>{Slice(samples, 8192)});

        VX_ClearBuffer(endless.Handle());
        EXPECT_EQ(Bodies(endless.Parse(kPayload)), std::vector<Bytes>{kPayload})
            << "samples from anywhere after a clear";
    }
}

TEST(Wav, FindsItsFormatBehindOtherChunks)
{
    const std::tuple<int, int, int, int> cases[] = {
        {1, 8, VX_ENCODE_PCM8, 8}, {1, 24, VX_ENCODE_UNKNOWN, 16}, {7, 8, VX_ENCODE_G711U, 8}, {3, 32, 0, 16}};
    for (const auto& [tag, bits, encodeType, reportedBits] : cases) {
        // The text in front holds the word "data" and has an odd length, so the parser must step
        // from chunk to chunk and count the pad byte.
        const Bytes file =
            RiffList("WAVE",
                     {RiffChunk("bext", ByteWriter().Text("odd data size")),
                      RiffChunk("fmt ", WaveFormatBytes(tag, 1, 8000, bits)), RiffChunk("data", kPayload)},
                     "RIFF");
        const Frame frame = ParseStream(file, VX_STREAM_WAV, 5).at(0);
        EXPECT_EQ(std::tie(frame.body, frame.encodetype, frame.bitspersample),
                  std::tie(kPayload, encodeType, reportedBits));
    }
    // With a block size of 0 there are no frames, though the 20 declared bytes are present.
    EXPECT_TRUE(ParseStream(WavFile(WaveFormatBytes(0x11, 1, 8000, 4, 0), 20, kPayload), VX_STREAM_WAV).empty());
}

} // namespace
} // namespace Tovra::Vexil::Testing
