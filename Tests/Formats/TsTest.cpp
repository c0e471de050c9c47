/*
 * Builds transport streams with TsWriter or ffmpeg, damages or rearranges some of them, and
 * compares the frames the parser delivers with known bodies, fields and packets. Many tests go
 * through ParseEveryWay, which runs one input through the stream road in two chunk sizes, through
 * the file road and through the index, so a disagreement between the roads fails there. The others
 * drive StreamRoad or FileRoad directly, where the chunking, a flush or a range of the file
 * matters. The tests share no parser, but many rely on the fixed packet layout of NumberedAudio.
 */
#include "Formats/TsSamples.h"
#include "Support/LogCapture.h"
#include "Support/Roads.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>

namespace Tovra::Vexil::Testing {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr int kPid = TsWriter::kFirstPid;
constexpr uint8_t kMpeg2 = 0x02;
constexpr uint8_t kAac = 0x0F;
constexpr uint8_t kH264 = 0x1B;
constexpr uint8_t kH265 = 0x24;
constexpr uint8_t kG711 = 0x90;

/// The frames of the stream road, having checked that the sound ones are also those of the file road and its index.
Frames ParseEveryWay(const Bytes& bytes)
{
    const Frames frames = ParseStream(bytes, VX_STREAM_TS);
    // 61 is no divisor of 188, so the cuts fall at a different place in each successive packet,
    // and each packet is spread over at least four calls.
    EXPECT_TRUE(Bodies(ParseStream(bytes, VX_STREAM_TS, 61)) == Bodies(frames));

    const FileRoad file(bytes, VX_STREAM_TS);
    EXPECT_EQ(file.result, VX_OK);
    EXPECT_TRUE(Bodies(file.frames) == Bodies(Sound(frames)));
    for (const Frame& frame : file.frames) {
        // The index of a delivered frame must lead back to the same body and the same packets, not
        // just to a frame of equal size.
        const std::optional<Frame> again = ReadByIndex(file.Handle(), frame.index.fileindex);
        EXPECT_TRUE(again && again->body == frame.body && again->data == frame.data) << frame.index.fileindex;
    }
    return frames;
}

// Joins whole packets in the order of the numbers, which need not ascend: the file road puts later
// tables before a frame's first packet. The numbers count from 0 and suit only input whose packets
// stand at multiples of kTsPacket.
Bytes PacketsAt(const Bytes& bytes, const std::vector<size_t>& numbers)
{
    ByteWriter packets;
    for (const size_t number : numbers)
        packets.Append(Slice(bytes, number * kTsPacket, kTsPacket));
    return packets;
}

/// G.711 frames of 400 bytes in three packets each, every byte of which is the frame's number.
Bytes NumberedAudio(uint8_t count)
{
    // The tables take packets 0 and 1, and frame n takes packets 3n - 1 to 3n + 1. Behind the 14
    // bytes of PES header the first packet has room for 170 bytes of the body, the second holds
    // 184 and the last 46. Tests below count on these numbers.
    TsWriter ts;
    ts.Tables({kG711});
    for (uint8_t i = 1; i <= count; ++i)
        ts.Pes(kPid, Bytes(400, i), 4500 * i);
    return ts.Get();
}

TEST(Ts, KeepsTwoProgramsApart)
{
    // Program 3 holds H.264 and AAC, program 9 holds H.265 and MPEG-4. No codec occurs twice, so
    // the encode type is enough to pick out one stream below. B frames are off so that the first
    // two times lie one frame apart.
    const std::string path = Ffmpeg(
        "-f lavfi -i testsrc2=size=64x48:rate=10:duration=3,format=yuv420p" + kAudioInput +
            "-map 0 -map 1 -map 0 -map 0 -c:v:0 libx264 -c:v:1 libx265 -c:v:2 mpeg4 -x265-params log-level=none -bf 0"
            " -c:a aac -program program_num=3:st=0:st=1 -program program_num=9:st=2:st=3",
        "ts");
    const Frames frames = ParseEveryWay(ReadFile(path));
    EXPECT_THAT(Field(frames, &Frame::programcount), Each(2));

    // Channels count from 0 within one program and one kind: the two videos of program 9 are 0 and
    // 1 of 2, while the audio of program 3 is 0 of 1.
    const struct {
        int encodeType, program, channel, channels;
        std::string format, map;
    } streams[] = {{VX_ENCODE_H264, 3, 0, 1, "h264", "0:v:0"},
                   {VX_ENCODE_AAC, 3, 0, 1, "aac", "0:a:0"},
                   {VX_ENCODE_H265, 9, 0, 2, "hevc", "0:v:1"},
                   {VX_ENCODE_MPEG4, 9, 1, 2, "m4v", "0:v:2"}};
    for (const auto& stream : streams) {
        SCOPED_TRACE(stream.format);
        Frames own = frames;
        std::erase_if(own, [&](const Frame& frame) { return frame.encodetype != stream.encodeType; });
        // The joined bodies must decode as a bare elementary stream to the same pictures or sound
        // as the stream inside the file. A byte lost or taken from the other program would change
        // a checksum.
        ASSERT_EQ(DecodedChecksums(Concat(Bodies(own)), stream.format), DecodedChecksums(path, "-map " + stream.map));
        EXPECT_THAT(Field(own, &Frame::programnumber), Each(stream.program));
        EXPECT_THAT(Field(own, &Frame::macurchannel), Each(stream.channel));
        EXPECT_THAT(Field(own, &Frame::matotalchannels), Each(stream.channels));
        EXPECT_EQ(own.back().frameseq, std::ssize(own));
        if (own[0].frametype == VX_FRAME_VIDEO) {
            EXPECT_EQ(own[1].timestamp - own[0].timestamp, 100U);
            // The clip runs at 10 frames a second, but the first frame still reports 25: the rate
            // comes from the steps between times, and one frame has no step yet.
            EXPECT_EQ(own[0].rate, 25);
            EXPECT_EQ(own.back().rate, 10);
        }
    }
}

TEST(Ts, DescribesAudioAndDatesFromThePmt)
{
    // A bare ADTS header of 7 bytes. The index of the sampling rate sits in bits 2 to 5 of the
    // third byte, so 9 gives 0x64, and 0x80 in the next byte means two channels.
    const auto adts = [](int index) {
        return Bytes{0xFF, 0xF1, static_cast<uint8_t>(0x40 | index << 2), 0x80, 1, 0, 0};
    };
    TsWriter ts;
    ts.Tables({kAac, kAac, 0x91, 0x06, 0x81, 0x03}, {0xFF, 6, 0x12, 0x05, 0x14, 0x0A, 0x1E, 0x2D});
    // The streams are written last to first, yet the frames are expected in the order of the PMT.
    // Index 9 is 12000 Hz; the second AAC stream, with index 12, is expected to report 16000.
    for (int i = 5; i >= 0; --i)
        ts.Pes(kPid + i, adts(i == 0 ? 9 : 12), 0xFFFFFFFF);

    const Frames frames = ParseEveryWay(ts.Get());
    // Six streams are declared and five frames come out. The stream without a frame is not counted
    // either: the total is 5 and the channels run from 0 to 4 without a gap.
    ASSERT_THAT(Field(frames, &Frame::encodetype), ElementsAre(26, 26, 22, 0, 31));
    EXPECT_THAT(Field(frames, &Frame::samplespersec), ElementsAre(12000, 16000, 8000, 16000, 16000));
    EXPECT_THAT(Field(frames, &Frame::channels), ElementsAre(2, 2, 1, 1, 1));
    EXPECT_THAT(Field(frames, &Frame::matotalchannels), Each(5));
    EXPECT_THAT(Field(frames, &Frame::macurchannel), ElementsAre(0, 1, 2, 3, 4));
    // The largest 32-bit time, in units of 1/90 ms, rounds down to 47721858 ms. Signed 32-bit
    // arithmetic would fail here.
    EXPECT_THAT(Field(frames, &Frame::timestamp), Each(0xFFFFFFFF / 90));
    const Frame& f = frames[0];
    EXPECT_THAT((std::vector{f.year, f.month, f.day, f.hour, f.minute, f.second}),
                ElementsAre(2018, 5, 20, 10, 30, 45));
}

TEST(Ts, WaitsForAnIFrameAndFollowsAChangeOfCodec)
{
    const std::vector<Packet> h264 = H264Clip();
    const std::vector<Packet> h265 = H265Clip();
    TsWriter ts;
    // Without a unit start this is the tail of a picture whose beginning was never seen, so it
    // must yield nothing even though its bytes hold a whole picture.
    ts.Tables({kH264}).Packets(kPid, false, h264[0].bytes);
    for (int i = 8; i <= 12; ++i)
        ts.Pes(kPid, h264[i].bytes);
    // The second picture stands behind more than a packet of SEI.
    const Bytes late =
        ByteWriter().Append({0, 0, 1, 0x46, 1, 0x50, 0, 0, 1, 0x4E, 1}).Fill(300, 9).Append(h265[1].bytes);
    // The PES header and the 311 bytes in front put the picture 325 bytes into the unit, in its
    // second packet. The parser cannot judge the frame from the first packet alone.
    ts.Tables({kH265}).Pes(kPid, h265[0].bytes).Pes(kPid, late);

    const Frames frames = ParseEveryWay(ts.Get());
    EXPECT_TRUE(Bodies(frames) == (std::vector{h264[10].bytes, h264[11].bytes, h265[0].bytes, late}));
    EXPECT_THAT(Field(frames, &Frame::encodetype),
                ElementsAre(VX_ENCODE_H264, VX_ENCODE_H264, VX_ENCODE_H265, VX_ENCODE_H265));
    EXPECT_THAT(Field(frames, &Frame::frameseq), ElementsAre(1, 2, 3, 4));
}

TEST(Ts, PairsMpeg2Fields)
{
    // The twelve bits after the start code are 0x0B0, the width of 176 checked at the end. Frames
    // without a sequence header of their own must report it too.
    const Bytes sequence = {0, 0, 1, 0xB3, 0x0B, 0x00, 0x90, 0x13, 0xFF, 0xFF, 0xE0, 0x18};
    const auto picture = [](int codingType, int structure, int number = 0) -> Bytes {
        ByteWriter bytes;
        bytes.BE32(0x100).BE16(number << 6 | codingType << 3 | 7).BE16(0xFFF8);
        bytes.BE32(0x1B5).BE16(codingType == 1 ? 0x8FFF : 0x811F).U8(0xF0 | structure).BE16(0x8080);
        return bytes.BE32(0x101).Fill(200, 0x55);
    };
    const Bytes topI = Concat({sequence, picture(1, 1)});
    const Bytes top = picture(2, 1);
    const Bytes bottom = picture(2, 2);
    const Bytes otherBottom = picture(2, 2, 1);
    const Bytes both = Concat({top, bottom});

    TsWriter ts;
    ts.Tables({kMpeg2}).Pes(kPid, topI, 900);
    // A second top field cannot complete the first, so the earlier one is delivered alone as
    // incomplete. This one pairs with the bottom field, which has no time of its own: the frame
    // keeps 4500 / 90 = 50 ms.
    ts.Pes(kPid, topI, 4500).Pes(kPid, bottom);
    ts.Pes(kPid, both, 8100);
    // This field stays alone on both sides: the frame before it already has two fields, and the
    // top field after it has reference 0, not 1.
    ts.Pes(kPid, otherBottom, 11700);
    // The cut lies inside the slice data, so the second PES packet begins without a start code and
    // has to continue the same field.
    ts.Pes(kPid, Slice(top, 0, 100), 15300).Pes(kPid, Slice(top, 100)).Pes(kPid, bottom);

    const Frames frames = ParseEveryWay(ts.Get());
    ASSERT_EQ(Bodies(frames), (std::vector{topI, Concat({topI, bottom}), both, otherBottom, both}));
    EXPECT_THAT(Field(frames, &Frame::valid),
                ElementsAre(VX_STATUS_INCOMPLETE, VX_STATUS_OK, VX_STATUS_OK, VX_STATUS_INCOMPLETE, VX_STATUS_OK));
    EXPECT_THAT(Field(frames, &Frame::markflag), ElementsAre(1, 0, 0, 1, 0));
    EXPECT_THAT(Field(frames, &Frame::framesubtype), ElementsAre(0, 0, 1, 1, 1));
    EXPECT_THAT(Field(frames, &Frame::timestamp), ElementsAre(10, 50, 90, 130, 170));
    EXPECT_THAT(Field(frames, &Frame::encodetype), Each(VX_ENCODE_MPEG2));
    EXPECT_THAT(Field(frames, &Frame::width), Each(176));
}

TEST(Ts, PairsH264Fields)
{
    // Baseline, 16 by 32, frame_mbs_only_flag 0.
    const Bytes sps = {0, 0, 1, 0x67, 66, 0, 30, 0xDA, 0x64, 0x80};
    const Bytes pps = {0, 0, 1, 0x68, 0xCE, 0x38, 0x80};
    const Bytes delimiter = {0, 0, 1, 0x09, 0x30};
    // Longer than a packet, so that the slice which tells whether a field belongs to the open
    // frame arrives one packet after the field begins.
    const Bytes longSei = ByteWriter().Append({0, 0, 1, 0x06}).Fill(300, 9);
    const auto slice = [](const Bytes& header) -> Bytes { return ByteWriter().BE32(1).Append(header).Fill(20, 0x55); };
    const Bytes topI = slice({0x65, 0xB8, 0x5F});
    const Bytes bottomI = slice({0x41, 0xB8, 0x7F});
    // The SPS gives frame_num four bits, which lie in bits 1 to 4 of this byte, above the field
    // flag in bit 0: 3 gives 0xE7. Numbers must stay within 0 to 15. The top bit of the last byte
    // separates bottom from top.
    const auto top = [&](int frameNum) { return slice({0x41, static_cast<uint8_t>(0xE1 | frameNum << 1), 0x7F}); };
    const auto bottom = [&](int frameNum) { return slice({0x41, static_cast<uint8_t>(0xE1 | frameNum << 1), 0xFF}); };

    // The fields of each frame. Those that stand alone have lost their partner.
    const std::vector<std::vector<Bytes>> expected = {
        {Concat({sps, topI}), bottomI},
        {top(1), Concat({pps, bottom(1)})},
        {top(2), Concat({longSei, bottom(2)})},
        {top(3)},
        {top(3), bottom(3)},
        {bottom(4)},
        {top(5), bottom(5)},
        {bottom(0)},
        {Concat({sps, topI}), Concat({sps, bottomI})},
        {topI, bottomI},
        {bottom(1), top(1)},
        {top(2), bottom(2)},
    };
    // The whole list runs twice, the second time with a delimiter before each field. A delimiter
    // between two fields must not split their frame, and it remains part of the body.
    for (const Bytes& lead : {Bytes{}, delimiter}) {
        TsWriter ts;
        ts.Tables({kH264});
        std::vector<Bytes> bodies;
        std::vector<unsigned> statuses;
        for (const std::vector<Bytes>& fields : expected) {
            ByteWriter body;
            for (const Bytes& field : fields) {
                ts.Pes(kPid, Concat({lead, field}));
                body.Append(lead).Append(field);
            }
            bodies.push_back(body);
            statuses.push_back(fields.size() == 2 ? VX_STATUS_OK : VX_STATUS_INCOMPLETE);
        }
        const Frames frames = ParseEveryWay(ts.Get());
        EXPECT_EQ(Bodies(frames), bodies);
        EXPECT_THAT(Field(frames, &Frame::valid), testing::ElementsAreArray(statuses));
    }
}

TEST(Ts, FindsItsPacketsAgain)
{
    // Frame 2 is in packets 5 to 7.
    const Bytes good = NumberedAudio(4);
    // Replaces the given count of bytes at a position by others: a count of 0 only inserts, and an
    // empty insertion only removes.
    const auto spliced = [&](size_t pos, size_t lost, const Bytes& inserted) {
        return Concat({Slice(good, 0, pos), inserted, Slice(good, pos + lost)});
    };
    // The second size is what remains of frame 2. Damage to packet 6 that loses it costs 184
    // bytes, an unusable packet 7 costs the last 46, and a PES header claiming 255 more bytes
    // costs the 170 of packet 5 but nothing of packet 6. The false packet bears the audio PID, but
    // no packet follows it 188 bytes on, so none of it may enter the frame.
    const struct {
        const char* what;
        Bytes bytes;
        size_t secondSize;
    } cases[] = {
        {"garbage first", spliced(0, 0, {1, 0x47, 2, 3}), 400},
        {"garbage between packets", spliced(7 * kTsPacket, 0, Bytes(500, 0x11)), 400},
        {"garbage with a false packet", spliced(7 * kTsPacket, 0, ByteWriter().U8(0).BE32(0x47010019).Fill(500)), 400},
        {"a cut packet", spliced(6 * kTsPacket + 50, 9, {}), 400 - 184},
        {"a lost packet", spliced(6 * kTsPacket, kTsPacket, {}), 400 - 184},
        {"the error indicator", spliced(6 * kTsPacket + 1, 1, {0x81}), 400},
        {"a false unit start", spliced(6 * kTsPacket + 1, 1, {0x41}), 400},
        {"an overlong adaptation field", spliced(7 * kTsPacket + 4, 1, {0xFF}), 170 + 184},
        {"an overlong PES header", spliced(5 * kTsPacket + 12, 1, {0xFF}), 400 - 170},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(Bodies(ParseEveryWay(c.bytes)),
                    ElementsAre(Bytes(400, 1), Bytes(c.secondSize, 2), Bytes(400, 3), Bytes(400, 4)));
    }
}

TEST(Ts, LogsACutPacket)
{
    const LogCapture log;
    // The five stray bytes start with the sync byte, and their count appears in the first message.
    // That message has the 5 before its line break, so it cannot satisfy the second check by
    // itself.
    ParseEveryWay(Concat({{0x47, 1, 2, 3, 4}, NumberedAudio(1)}));
    EXPECT_TRUE(log.Contains("Ts Packet is not full 5 \n"));
    EXPECT_TRUE(log.Contains("Ts Packet is not full\n"));
}

TEST(Ts, LostAndInsertedBytesCostOnlyTheFramesTheyHit)
{
    const Bytes good = ReadFile(H264TsFile());
    const size_t third = good.size() / 3;
    // Drops 77 bytes at one third and inserts 301 at a later point. Neither is a multiple of 188,
    // so the packets after each place stand at a new offset and must be found again.
    const std::vector<Bytes> found = Bodies(ParseEveryWay(Concat(
        {Slice(good, 0, third), Slice(good, third + 77, third), RandomBytes(301), Slice(good, 2 * third + 77)})));

    const auto isMissing = [&](const Bytes& body) { return std::ranges::count(found, body) == 0; };
    EXPECT_LE(std::ranges::count_if(Bodies(ParseStream(good)), isMissing), 4);
}

TEST(Ts, ReadsNoTableBeyondItsPacket)
{
    // The adaptation length, the pointer field, section_length, program_info_length and ES_info_length.
    const Bytes good = NumberedAudio(1);
    for (size_t pos = 3; pos < 2 * kTsPacket; ++pos) {
        // In these two packets 0xFF is only filler: the stuffing and the byte that the pointer
        // field skips.
        if (good[pos] == 0xFF)
            continue;
        // As an adaptation length, 0xB6 leaves one byte of payload: 188 - 4 - 1 - 182 = 1. A table
        // field then runs into the end of the packet.
        for (const uint8_t value : {0, 0xB6, 0xFF}) {
            // The input ends with the altered packet, so nothing follows that an overlong length
            // could read by mistake. The same parser must then still deliver the intact stream.
            Bytes bytes = Slice(good, 0, pos < kTsPacket ? kTsPacket : 2 * kTsPacket);
            bytes[pos] = value;
            StreamRoad road(VX_STREAM_TS);
            road.Parse(bytes);
            EXPECT_THAT(Bodies(road.Parse(good)), ElementsAre(Bytes(400, 1))) << pos;
        }
    }
}

TEST(Ts, ReadsATableOnlyFromThePacketWhereItBegins)
{
    // The rest of a longer section, which read as a PAT of its own would take the audio PID for a PMT.
    const Bytes rest = {0, 0xB0, 0x0D, 0, 1, 0xC1, 0, 0, 0, 8, 0xE0 | kPid >> 8, kPid & 0xFF, 0, 0, 0, 0};
    TsWriter ts;
    ts.Tables({kG711}).Packets(0, false, rest).Pes(kPid, Bytes(400, 1), 4500).Pes(kPid, Bytes(400, 2), 9000);
    EXPECT_THAT(Bodies(ParseEveryWay(ts.Get())), ElementsAre(Bytes(400, 1), Bytes(400, 2)));
}

TEST(Ts, APidOfTheTablesCarriesNoFrames)
{
    // A PAT that takes the audio PID for the PMT of program 8.
    const Bytes pat = {0, 0, 0xB0, 0x0D, 0, 1, 0xC1, 0, 0, 0, 8, 0xE0 | kPid >> 8, kPid & 0xFF, 0, 0, 0, 0};
    TsWriter late;
    // The PES packets state no length, so frame 2 is still open when this PAT arrives. It is
    // expected whole, while frame 3 on the reassigned PID is not.
    late.Tables({kG711}).Pes(kPid, Bytes(400, 1), 4500).Pes(kPid, Bytes(400, 2), 9000).Packets(0, true, pat);
    late.Pes(kPid, Bytes(400, 3), 13500);
    EXPECT_THAT(Bodies(ParseEveryWay(late.Get())), ElementsAre(Bytes(400, 1), Bytes(400, 2)));

    // A PMT that names its own PID as a stream.
    constexpr int kPmt = TsWriter::kPmtPid;
    // The section length 0x17 counts 9 bytes of head, 5 for each of the two streams and 4 of CRC.
    // It must change with the list of streams.
    const Bytes pmt = ByteWriter()
                          .Append({0, 2, 0xB0, 0x17, 0, 7, 0xC1, 0, 0, 0xE1, 0, 0xF0, 0})
                          .U8(kG711)
                          .BE16(0xE000 | kPmt)
                          .BE16(0xF000)
                          .U8(kG711)
                          .BE16(0xE000 | kPid)
                          .BE16(0xF000)
                          .BE32(0);
    TsWriter own;
    own.Tables({}).Packets(kPmt, true, pmt).Pes(kPmt, Bytes(400, 1), 4500).Pes(kPid, Bytes(400, 2), 4500);
    own.Pes(kPmt, Bytes(400, 3), 9000).Pes(kPid, Bytes(400, 4), 9000);
    EXPECT_THAT(Bodies(ParseEveryWay(own.Get())), ElementsAre(Bytes(400, 2), Bytes(400, 4)));
}

TEST(Ts, StreamFrameDataAddsUpToTheInput)
{
    const Bytes bytes = NumberedAudio(3);
    // One byte at a time, chunks slightly longer than a packet, and everything at once must divide
    // the input alike: the tables go to the first frame, and no packet is missing or repeated.
    for (const size_t chunkSize : {size_t{1}, size_t{200}, kWhole}) {
        EXPECT_THAT(
            Field(ParseStream(bytes, VX_STREAM_TS, chunkSize), &Frame::data),
            ElementsAre(PacketsAt(bytes, {0, 1, 2, 3, 4}), PacketsAt(bytes, {5, 6, 7}), PacketsAt(bytes, {8, 9, 10})));
    }
}

TEST(Ts, AFlushLeavesACutPacketForLaterInput)
{
    const Bytes bytes = NumberedAudio(2);
    // Frame 1 is complete here, and 100 bytes of the first packet of frame 2 have arrived. They
    // must survive the end of the first Parse, or the later frame would lack packet 5.
    const size_t cut = 5 * kTsPacket + 100;
    StreamRoad road(VX_STREAM_TS);
    EXPECT_THAT(Bodies(road.Parse(Slice(bytes, 0, cut))), ElementsAre(Bytes(400, 1)));
    const Frames later = road.Parse(Slice(bytes, cut));
    ASSERT_THAT(Bodies(later), ElementsAre(Bytes(400, 2)));
    EXPECT_EQ(later[0].data, PacketsAt(bytes, {5, 6, 7}));
    EXPECT_EQ(later[0].frameseq, 2);
}

TEST(Ts, FileFrameDataIsTheTablesAndTheFramesOwnPackets)
{
    TsWriter ts;
    // Packets 0 to 6: two tables, the first frame of each stream, two tables, then the rest of the
    // first frame. Tables that arrive while a frame is open go before that frame's own packets.
    ts.Tables({kG711, kG711}).Pes(kPid, {1}).Pes(kPid + 1, {2}).Tables({kG711, kG711}).Packets(kPid, false, {3});
    // More tables than usual wait for the second frame.
    ts.Pes(kPid, {4}).Tables({kG711, kG711}).Tables({kG711, kG711}).Tables({kG711, kG711}).Pes(kPid, {5});
    const FileRoad file(ts.Get(), VX_STREAM_TS);
    // The second stream's only frame comes last because no later unit of its own closes it before
    // the end of the file.
    EXPECT_THAT(Field(file.frames, &Frame::data),
                ElementsAre(PacketsAt(ts.Get(), {0, 1, 4, 5, 2, 6}), PacketsAt(ts.Get(), {8, 9, 10, 11, 12, 13, 7}),
                            PacketsAt(ts.Get(), {14}), PacketsAt(ts.Get(), {3})));
    EXPECT_FALSE(file.summary);
    EXPECT_THAT(Bodies(ParseEveryWay(ts.Get())), ElementsAre(Bytes{1, 3}, Bytes{4}, Bytes{5}, Bytes{2}));
}

TEST(Ts, AFrameAbove5MiBComesWhole)
{
    // 5 MiB is 5242880 bytes, so the body exceeds it by 57120.
    const Bytes body(5'300'000, 1);
    const Bytes bytes = TsWriter().Tables({kG711}).Pes(kPid, body).Get();
    EXPECT_TRUE(ParseStream(bytes, VX_STREAM_TS, 65536).at(0).body == body);
    const FileRoad file(bytes, VX_STREAM_TS);
    EXPECT_TRUE(ReadByIndex(file.Handle(), 0).value().body == body);
}

TEST(Ts, AnEndlessFrameIsDropped)
{
    // No packet in it starts a unit, so each feed prolongs the open frame by 1 MiB. After 21 of
    // them that frame has to be gone, and the next unit start must work as usual.
    const Bytes mebibyte = TsWriter().Packets(kPid, false, Bytes(1 << 20)).Get();
    StreamRoad road(VX_STREAM_TS);
    road.Feed(TsWriter().Tables({kG711}).Pes(kPid, {1}).Get());
    for (int i = 0; i < 21; ++i)
        road.Feed(mebibyte);
    EXPECT_THAT(Bodies(road.Parse(TsWriter().Pes(kPid, {2}).Get())), ElementsAre(Bytes{2}));
}

TEST(Ts, ASliceTakesItsWholePacketsAlsoBeyond4GiB)
{
    constexpr int64_t kFar = int64_t{5} << 30;
    const Bytes bytes = NumberedAudio(3);
    const TempFile sparse(bytes);
    // Opening for both reading and writing keeps the existing content. The seek leaves a hole, so
    // the file spans 5 GiB without that much being written.
    std::fstream(sparse.Path(), std::ios::in | std::ios::out | std::ios::binary)
        .seekp(kFar)
        .write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));

    // The range starts 10 bytes early and ends one byte short of packet 6. Packets 0 to 5 are
    // whole, so frame 2 keeps only the 170 bytes of its first packet.
    const FileRoad cut(sparse.Path(), {kFar - 10, 10 + 7 * kTsPacket - 1});
    EXPECT_THAT(Bodies(cut.frames), ElementsAre(Bytes(400, 1), Bytes(170, 2)));

    // The start plus this length exceeds 64 bits, so the end must be limited to the file. A 32-bit
    // offset would wrap from 5 GiB to 1 GiB, inside the hole.
    const FileRoad rest(sparse.Path(), {kFar, INT64_MAX});
    EXPECT_EQ(rest.frames.size(), 3U);
    EXPECT_EQ(ReadByIndex(rest.Handle(), 2).value().body, Bytes(400, 3));
    EXPECT_THAT(FileRoad(sparse.Path(), {2 * kFar, 1000}).frames, IsEmpty());

    // One byte less cuts the last packet of the third frame. The index still names it, but reading
    // it must fail instead of returning a shortened body.
    std::filesystem::resize_file(sparse.Path(), kFar + bytes.size() - 1);
    EXPECT_FALSE(ReadByIndex(rest.Handle(), 2));
}

} // namespace
} // namespace Tovra::Vexil::Testing
