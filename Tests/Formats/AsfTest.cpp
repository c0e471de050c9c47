/*
 * Builds small ASF and IFV files in memory, has FileRoad parse them, and compares what comes out
 * with bodies and fields worked out by hand. Most tests look at the frames in the order of
 * delivery; many then read the same file again through BodiesByIndex, so that both ways must yield
 * the same bytes. Damage is made by patching or cutting a good file, and the tests fix how many
 * frames survive it as well as the result code.
 */
#include "Formats/AsfSamples.h"
#include "Formats/PsSamples.h"
#include "Formats/RiffSamples.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace Tovra::Vexil::Testing::Asf {
namespace {

using Bodyset = std::vector<Bytes>;

// The three differ in both length and fill, so a joined body shows which pieces went into it and
// in what order.
const Bytes kA(10, 0xAA);
const Bytes kB(20, 0xBB);
const Bytes kC(30, 0xCC);

// Refuses the bytes by returning -1. The first frame still arrives whole, since the answer can
// only follow it; the later ones come with an empty body.
int Decline(VX_HANDLE, const Frame&)
{
    return -1;
}

// The count of bodies read so far is the next index to ask for, and the first index without a
// frame ends the loop. Comparing the result therefore also proves that the index holds no surplus
// entry.
Bodyset BodiesByIndex(const FileRoad& road)
{
    Bodyset bodies;
    while (const auto frame = ReadByIndex(road.Handle(), std::ssize(bodies)))
        bodies.push_back(frame->body);
    return bodies;
}

// Overwrites four bytes in little-endian order, so of an 8-byte size it changes one half. The copy
// taken by value leaves the caller's good file intact for the next case.
Bytes Patched(Bytes bytes, size_t pos, uint32_t value)
{
    return Overwritten(std::move(bytes), pos, ByteWriter().LE32(value));
}

TEST(Asf, MeasuresTheRateAndSumsUp)
{
    const Bytes codecData{1, 2, 3, 4};
    std::vector<Bytes> packets;
    // The object numbers run from 254 to 258 and so pass 255 in the middle of the file.
    uint32_t object = 254;
    for (const uint32_t time : {3000, 3000, 3500, 4000, 4500})
        packets.push_back(SinglePacket({kVideoStream, object++, time == 4000 ? kC : kA, time, time == 3500}));
    const FileRoad road(File({VideoStream("MJPG", codecData)}, packets));

    // The first frame has no distance to measure and is expected at 25; steps of 500 ms then give
    // 1000 / 500 = 2.
    EXPECT_EQ(Field(road.frames, &Frame::rate), (std::vector{25, 2, 2, 2, 2}));
    EXPECT_EQ(Field(road.frames, &Frame::timestamp), (std::vector<uint32_t>{3000, 3000, 3500, 4000, 4500}));
    EXPECT_EQ(road.progress.back(), 99U);
    EXPECT_EQ(road.frames.at(0).aux, codecData);
    EXPECT_EQ(ReadByIndex(road.Handle(), 0).value().aux, codecData);
    const VX_FILE_INFO info = road.summary.value();
    // Five frames, one key frame (at 3500), the 30 bytes of kC as the largest, and a span of 4500
    // - 3000 = 1500 ms expected as 2 seconds.
    EXPECT_EQ(std::tuple(info.framecount, info.keyframecount, info.maxframesize, info.fileduration),
              std::tuple(5U, 1U, 30U, 2U));

    const FileRoad single(File({VideoStream("H264")}, {VideoObjects({H264Clip()[0]})}));
    EXPECT_EQ(single.frames.at(0).rate, kClipRate) << "from the parameter set";
    EXPECT_EQ(single.summary.value().fileduration, 0U);
}

// Object number 7 is used by three streams at once. The audio object states 50 bytes and is
// complete with 20 + 30, so the next payload numbered 7 is an object of its own. The video object
// ends only when number 8 begins, hence its place after both audio frames. Stream 5 is not
// declared and yields a frame of unknown type without a body.
TEST(Asf, JoinsPayloadsWithinTheirStreamOnly)
{
    const FileRoad road(
        File({VideoStream("MJPG"), AudioStream(WaveFormatBytes(1, 1, 8000, 8))},
             {MultiplePacket({{kVideoStream, 7, kA},
                              {.stream = kAudioStream, .object = 7, .data = kB, .objectSize = 50},
                              {5, 7, kC},
                              {.stream = kVideoStream, .object = 7, .data = kB, .replicatedLength = 12}}),
              MultiplePacket({{.stream = kAudioStream, .object = 7, .data = kC, .offset = 20},
                              {kAudioStream, 7, kA},
                              {kVideoStream, 8, kC}})}));
    const Bodyset expected{Concat({kB, kC}), kA, Concat({kA, kB}), kC, {}};
    EXPECT_EQ(Bodies(road.frames), expected);
    EXPECT_EQ(BodiesByIndex(road), expected);
    EXPECT_EQ(Field(road.frames, &Frame::frametype),
              (std::vector<int>{VX_FRAME_AUDIO, VX_FRAME_AUDIO, VX_FRAME_VIDEO, VX_FRAME_VIDEO, VX_FRAME_UNKNOWN}));
    EXPECT_EQ(road.frames.at(0).encodetype, VX_ENCODE_PCM8);
}

TEST(Asf, NumbersEightAudioStreamsInTheirOrderAndNoMore)
{
    constexpr int kDeclared = 10;
    constexpr int kKept = 8;
    std::vector<Bytes> streams;
    std::vector<Payload> payloads;
    // Listed from the highest stream number down, each at a rate of its own; the second is described twice.
    for (int i = 0; i < kDeclared; ++i) {
        const int number = 20 - i;
        streams.push_back(AudioStream(WaveFormatBytes(1, 1, 8000 + 1000 * i, 8), {}, number));
        payloads.push_back({.stream = number, .object = 1, .data = kA, .time = 100U + i, .objectSize = 10});
    }
    // Stream 19 is the one made at i = 1. This later description must win, so channel 1 is
    // expected as A-law at 44100 Hz in stereo.
    streams.push_back(AudioStream(WaveFormatBytes(6, 2, 44100, 8), {}, 19));
    const FileRoad road(File(streams, {MultiplePacket(payloads), MultiplePacket(payloads)}));

    ASSERT_EQ(road.frames.size(), 2U * kDeclared);
    int audio = 0;
    for (int n = 0; n < 2 * kDeclared; ++n) {
        const Frame& frame = road.frames[n];
        if (frame.frametype != VX_FRAME_AUDIO)
            continue;
        // Sixteen audio frames come in two rounds of eight. For audio = 9 the stream is 9 % 8 = 1,
        // the sequence number 1 + 9 / 8 = 2 and the time stamp 101.
        const int stream = audio % kKept;
        SCOPED_TRACE(n);
        EXPECT_EQ(std::tuple(frame.macurchannel, frame.frameseq, frame.timestamp),
                  std::tuple(stream, 1 + audio++ / kKept, 100U + stream));
        EXPECT_EQ(std::tuple(frame.encodetype, frame.samplespersec, frame.channels),
                  stream == 1 ? std::tuple(VX_ENCODE_G711A, 44100, 2)
                              : std::tuple(VX_ENCODE_PCM8, 8000 + 1000 * stream, 1));
        EXPECT_EQ(ReadByIndex(road.Handle(), n).value().macurchannel, stream);
    }
    EXPECT_EQ(audio, 2 * kKept) << "the streams beyond the eighth are of no known kind";
    EXPECT_EQ(road.summary.value().audiocount, 2U * kKept);
}

TEST(Asf, DeliversEachSubPayloadAsAWholeObject)
{
    // The empty sub-payload yields no frame but keeps its place in time: kB is at 1040, the empty
    // one would be at 1060, and kA is at 1080. The first video object waits for the next one of
    // its stream, so it follows the audio of the second packet.
    const FileRoad road(File(
        {VideoStream("MJPG"), AudioStream(WaveFormatBytes(1, 1, 8000, 8))},
        {MultiplePacket({Compressed(kAudioStream, 4, {kA, kB}, 1000, 20), {kVideoStream, 7, kC, 1000}}),
         SinglePacket(Compressed(kAudioStream, 6, {kC, kA}, 1040, 20)),
         MultiplePacket({Compressed(kVideoStream, 8, {kB, Bytes{}, kA}, 1040, 20), {kVideoStream, 11, kC, 1120}})}));
    const Bodyset expected{kA, kB, kC, kA, kC, kB, kA, kC};
    EXPECT_EQ(Bodies(road.frames), expected);
    EXPECT_EQ(BodiesByIndex(road), expected);
    EXPECT_EQ(Field(road.frames, &Frame::frametype),
              (std::vector<int>{VX_FRAME_AUDIO, VX_FRAME_AUDIO, VX_FRAME_AUDIO, VX_FRAME_AUDIO, VX_FRAME_VIDEO,
                                VX_FRAME_VIDEO, VX_FRAME_VIDEO, VX_FRAME_VIDEO}));
    EXPECT_EQ(Field(road.frames, &Frame::timestamp),
              (std::vector<uint32_t>{1000, 1020, 1040, 1060, 1000, 1040, 1080, 1120}));
    EXPECT_EQ(Field(road.frames, &Frame::markflag), (std::vector<uint8_t>(8, 0)));
}

TEST(Asf, GoesOnAtTheNextPayloadOrPacketAndMarksACutFrame)
{
    const LogCapture log;
    // After the whole kA comes a length byte of 50 with only 20 bytes behind it. The first
    // sub-payload must still be delivered and the broken one dropped, in a packet of one payload
    // as in one of several.
    Payload cut = Compressed(kVideoStream, 5, {kA}, 0, 0);
    cut.data = Concat({cut.data, {50}, kB});
    const Bytes tooMuchPadding = Patched(SinglePacket({kVideoStream, 9, kC}), 5, 0xFFFF);
    const FileRoad road(
        File({VideoStream("MJPG")},
             {MultiplePacket({{kVideoStream, 1, kA}, cut, {kVideoStream, 2, kC}}), SinglePacket(cut), tooMuchPadding,
              Bytes(kPacketSize), SinglePacket({.stream = kVideoStream, .object = 3, .data = kB, .objectSize = 50}),
              Slice(SinglePacket({kVideoStream, 3, kC}), 0, 40)}));
    EXPECT_EQ(Bodies(road.frames), (Bodyset{kA, kA, kC, kA, kB}));
    EXPECT_EQ(Field(road.frames, &Frame::markflag), (std::vector<uint8_t>{0, 0, 0, 0, 1}));
    EXPECT_TRUE(log.Contains("sub-payload"));
}

// Parameter sets that arrive as a picture of their own are put before the next key frame. The
// inter picture after them is expected with 0x61 for 0x01, which changes nal_ref_idc from 0 to 3
// and leaves the NAL type 1. The same picture before the sets, and the one with a four-byte start
// code, stay as they are.
TEST(Asf, OnlyBareParameterSetsAreKeptForLaterKeyFrames)
{
    const Bytes black{0, 0, 1, 0x65, 0x88, 0x84};
    const Bytes sets{0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x68, 0xCE};
    const Bytes inter{0, 0, 1, 0x01, 0x9A};
    const Bytes longCode{0, 0, 0, 1, 0x41, 0x9A};
    const FileRoad road(
        File({VideoStream("H264")},
             {VideoObjects({{black, 0}, {inter, 1}, {sets, 0}, {black, 0}, {inter, 1}, {longCode, 1}})}));
    const Bodyset expected{black, inter, sets, Concat({sets, black}), {0, 0, 1, 0x61, 0x9A}, longCode};
    EXPECT_EQ(Bodies(road.frames), expected);
    EXPECT_EQ(BodiesByIndex(road), expected);
}

TEST(Asf, PicturesThatShowNoSliceAreNotTakenForParameterSets)
{
    const Bytes lengthPrefixed{0, 0, 0, 3, 0x65, 0x88, 0x84};
    // The length 300 is written 00 00 01 2C, so its first three bytes look like a start code
    // although the picture is length-prefixed.
    const Bytes inter = ByteWriter().BE32(300).U8(0x41).Fill(299);
    // A cut object of 5 out of 900 bytes that holds the start of a parameter set. Were it kept,
    // the key pictures after it would come out with these bytes in front.
    const Bytes scrap{0, 0, 1, 0x67, 0x42};
    const FileRoad road(
        File({VideoStream("H264")},
             {SinglePacket({.stream = kVideoStream, .object = 9, .data = scrap, .key = true, .objectSize = 900}),
              VideoObjects({{lengthPrefixed, 0}, {inter, 1}, {lengthPrefixed, 0}})}));
    EXPECT_EQ(Bodies(road.frames), (Bodyset{scrap, lengthPrefixed, inter, lengthPrefixed}));
    EXPECT_EQ(road.frames.at(0).markflag, 1);
}

TEST(Asf, FramesWhoseBytesWereDeclinedAreWholeByIndex)
{
    const std::vector<Packet> clip = H264Clip();
    const Bytes samples(100, 0xAA);
    const Bytes audio = SinglePacket({kAudioStream, 0, samples});
    const Bytes video = VideoObjects({{Ps::HikVideoPack(clip[0], 0), 0}, {Ps::HikVideoPack(clip[1], 3600), 1}});
    const FileRoad road(File({VideoStream("HKH4"), AudioStream(WaveFormatBytes(0xFF, 2, 44100, 16), {0x12, 0x10})},
                             {audio, audio, video}),
                        VX_STREAM_ASF, {}, Decline);

    // The ADTS header is made from the codec data 12 10: AAC LC, 44100 Hz, two channels. Its
    // length field is 0x0D << 3 | 0x7F >> 5 = 107, the 7 bytes of the header plus 100 samples
    // bytes.
    const Bytes adts = Concat({{0xFF, 0xF1, 0x50, 0x80, 0x0D, 0x7F, 0xFC}, samples});
    EXPECT_EQ(Bodies(road.frames), (Bodyset{adts, {}, {}, {}}));
    // A declined frame states the length of the stored payload, without the 7 bytes of the ADTS
    // header that reading by index adds.
    EXPECT_EQ(road.frames.at(1).framebodylen, 100U);
    EXPECT_EQ(BodiesByIndex(road), (Bodyset{adts, adts, clip[0].bytes, clip[1].bytes}));
}

TEST(Asf, ReportsABadHeader)
{
    const std::vector<Bytes> streams{VideoStream("MJPG")};
    const Bytes good = File(streams, {});
    // The stream properties follow the 30 bytes of the header object's own head and the 104 bytes
    // of the file properties. Within them, 64 is the length of the type-specific data, which
    // starts at 78; the bitmap header begins 11 bytes into that. With no packets, the last 50
    // bytes of the file are the head of the data object.
    constexpr size_t kStream = 30 + 104;
    const std::pair<Bytes, int> cases[] = {
        {good, VX_OK},
        {Patched(good, 0, 0), VX_ERR_OUT_OF_MEMORY},
        {Patched(good, 16, 5000), VX_ERR_OUT_OF_MEMORY},
        {Patched(good, 20, 1), VX_ERR_BAD_FORMAT},
        {Patched(good, 30 + 16, 0), VX_ERR_OUT_OF_MEMORY},
        {Patched(good, kStream + 64, 0xFFFFFFFF), VX_ERR_OUT_OF_MEMORY},
        {Patched(good, kStream + 78 + 11, 0xFFFFFFF8), VX_ERR_OUT_OF_MEMORY},
        {Patched(good, good.size() - 50, 0), VX_ERR_BAD_FORMAT},
        {File(streams, {}, 0), VX_ERR_BAD_FORMAT},
    };
    // The distance from the start of the array names the failing case by its index.
    for (const auto& test : cases)
        EXPECT_EQ(FileRoad(test.first, VX_STREAM_ASF).result, test.second) << &test - cases;
}

TEST(IfvFile, TimesAndSumsUpItsFrames)
{
    std::vector<Packet> pictures = H264Clip();
    // Thirty pictures fill three index objects of ten. The inserted value is an element of the
    // same vector, which this overload of insert allows.
    pictures.insert(pictures.end(), 10, pictures[1]);
    const FileRoad road(IfvFile("X264", pictures));
    const Frame last = road.frames.at(29);
    // The thirtieth frame is at 29 * 40 = 1160 ms, and the summary counts that as 1 second.
    EXPECT_EQ(std::tuple(last.frameseq, last.timestamp, last.rate), std::tuple(30, 1160U, kClipRate));
    const VX_FILE_INFO info = road.summary.value();
    EXPECT_EQ(std::tuple(info.framecount, info.keyframecount, info.fileduration), std::tuple(30U, 2U, 1U));

    const FileRoad declined(IfvFile("h264", {{kA, 0}, {kB, 1}}), VX_STREAM_IFV, {}, Decline);
    EXPECT_EQ(Field(declined.frames, &Frame::encodetype), (std::vector{0, 0}));
    EXPECT_EQ(Bodies(declined.frames), (Bodyset{kA, {}}));
    EXPECT_EQ(BodiesByIndex(declined), (Bodyset{kA, kB}));
}

TEST(IfvFile, KeepsTheGoodEntriesOfADamagedFile)
{
    // Twenty pictures make two index objects, so 10 surviving frames mean that the first object
    // was read and the second was not, and 19 that a single entry was lost.
    const Bytes good = IfvFile("H264", std::vector(20, Packet{kA}));
    constexpr size_t kIndex = kIfvHeaderSize;
    // Each case gives the file, the result and the number of frames still delivered. A data end at
    // kIndex still lets the first object through, and one a byte past the file fails only after
    // all 20 frames. A failure of reading therefore does not take back frames already found.
    const std::tuple<Bytes, int, size_t> cases[] = {
        {Patched(good, 68, 0), VX_ERR_BAD_FORMAT, 0},
        {Patched(good, 60, kIndex), VX_OK, 10},
        {Patched(good, 60, good.size() + 1), VX_ERR_FILE_READ, 20},
        {Patched(good, kIndex + 16, 0), VX_ERR_BAD_FORMAT, 0},
        {Patched(good, kIndex + 28, 0), VX_ERR_FILE_READ, 0},
        {Patched(good, kIndex + 28, 0x40000000), VX_ERR_FILE_READ, 10},
        {Patched(good, kIndex + 48 + 4, 0xFFFFFFFF), VX_ERR_FILE_READ, 19},
        {Slice(good, 0, good.size() - 1), VX_ERR_FILE_READ, 19},
    };
    for (const auto& test : cases) {
        const FileRoad road(std::get<0>(test), VX_STREAM_IFV);
        EXPECT_EQ(road.result, std::get<1>(test)) << &test - cases;
        EXPECT_EQ(road.frames.size(), std::get<2>(test)) << &test - cases;
    }
}

} // namespace
} // namespace Tovra::Vexil::Testing::Asf
