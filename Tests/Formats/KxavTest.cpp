/*
 * Checks the reader of KXAV and ZLAV streams: the meaning of descriptors, what frames inherit from
 * earlier ones, recovery from damage, checksums and decryption. The tests describe frames as
 * KxavFrame values, build their bytes, parse them through a stream or a file handle, and compare
 * fields with numbers worked out by hand. Keys are set by a configure function that is passed
 * along with the frames. Several tests run the same bytes in chunks of different sizes or read
 * them by index, since the results must not depend on the way in.
 */
#include "Formats/KxavSamples.h"
#include "StreamAnalzyer/Native/KxavFormat.h"
#include "Tools/Checksum.h"

#include <gmock/gmock.h>

namespace Tovra::Vexil::Testing {
namespace {

using testing::Each;
using testing::ElementsAre;

// 70 is no multiple of 16, so encryption by whole blocks leaves 6 bytes plain at the end.
const Bytes kPayload = RandomBytes(70);

Frames Parse(const std::vector<KxavFrame>& frames, const Configure& configure = {}, size_t chunkSize = kWhole)
{
    // The first frame decides the stream type for all of them, so the list must not be empty.
    return StreamRoad(frames[0].zlav ? VX_STREAM_ZLAV : VX_STREAM_KXAV, configure).Parse(BuildKxav(frames), chunkSize);
}

Frame ParseOne(const KxavFrame& frame, const Configure& configure = {})
{
    const Frames frames = Parse({frame}, configure);
    EXPECT_EQ(frames.size(), 1U);
    return frames.at(0);
}

void BothKeys(VX_HANDLE handle)
{
    SetKey(handle, VX_ENCRYPT_AES, kAesKey);
    // Parsing no bytes between the two calls makes the first key take effect. Without it only the
    // AES-256 key would count, as the last test of the file shows.
    VX_ParseData(handle, kPayload.data(), 0);
    SetKey(handle, VX_ENCRYPT_AES256, KeyRecord(1));
}

TEST(Kxav, EveryPictureDescriptorReachesItsFields)
{
    const Frame f =
        ParseOne({.sequence = 50, .timestamp = 60000, .descriptors = EveryPictureDescriptor(), .payload = kPayload});
    EXPECT_THAT((std::array{f.year, f.month, f.day, f.hour, f.minute, f.second, f.millisecond}),
                ElementsAre(2019, 2, 5, 5, 43, 11, 500));
    const auto values = [](auto... fields) { return std::vector<int64_t>{fields...}; };
    // 0x94 makes this an SVC stream with two levels, although it was opened as KXAV.
    EXPECT_THAT(values(f.timestamp, f.frameseq, f.streamtype, f.svcalllevels, f.svclevelorder),
                ElementsAre(60000, 50, VX_STREAM_SVC, 2, 1));
    // 30000 over 1001 comes from descriptor 0x8A, where 0x30, 0x75 is 0x7530 and 0xE9, 0x03 is
    // 0x03E9. The plain rate of 30 is that of 0x81.
    EXPECT_THAT(values(f.width, f.height, f.deinterlace, f.encodetype, f.rate, f.ratevalue, f.ratedenominator),
                ElementsAre(1920, 1080, 1, VX_ENCODE_H264, 30, 30000, 1001));
    EXPECT_THAT(values(f.customchangetype, f.custonchangelen, f.custonchangevalue, f.rotationangle, f.markflag),
                ElementsAre(1, 2, 3, 3, 0x80));
    EXPECT_THAT(values(f.fisheyegain, f.fisheyedenoiselevel, f.fishinstallstyle, f.fisheyecorrectmode,
                       f.fisheyecircle_x, f.fisheyecircle_y, f.fisheyeradius),
                ElementsAre(4, 5, 6, 13, 270, 271, 272));
    // Descriptor 0xB2 holds a distance, not a number: frame 50 less 3 is 47. The bytes 7, 1 and 8,
    // 1 read as 0x0107 and 0x0108.
    EXPECT_THAT(values(f.tpcompanytype, f.tpstreamheaderlen, f.refframeseq), ElementsAre(263, 264, 47));
    EXPECT_THAT(values(f.fogvalid, f.fogthmode, f.fogthintension, f.fogairlightmode, f.fogairlightintension),
                ElementsAre(1, 9, 10, 11, 12));
    EXPECT_THAT(values(f.n_slice, f.m_slice, f.blockwidth, f.blockheight), ElementsAre(2, 1, 320, 240));
    EXPECT_THAT(values(f.ratiowidth, f.ratioheigth, f.ratioencodewidth, f.ratioencodeheight), ElementsAre(16, 9, 4, 3));
    EXPECT_THAT(values(f.digtalsignaturesamplelen, f.digtalsignaturedigestalgorithm, f.digtalsignatureencryptalogrithm),
                ElementsAre(0x030201, 1, 0));
    EXPECT_THAT(values(f.tagB0type, f.tagB3value, f.tagB3byte1, f.tagB3byte2, f.tagB4rows, f.tagB4cols),
                ElementsAre(0x1234, 0x12345678, 17, 18, 1, 2));
    EXPECT_THAT((std::array{f.signature, f.tagB0, f.tagB1}), ElementsAre(Text("sig"), Text("b0"), Text("b1!")));
    // Block data is given by its place in the frame's bytes, so both offset and size have to be
    // right for the slice to match.
    EXPECT_EQ(Slice(f.data, f.blockdataoffset, f.blockdatasize), Bytes(32, 0x81));
    EXPECT_EQ(Slice(f.data, f.tagB4offset, f.tagB4size), Bytes(16, 0x81));
}

// Runs each frame as KXAV and then as ZLAV and compares a single field. In the first stepping row,
// 0x86 takes 4 bytes, 0xC0 with a size of 0 takes 4 and 0xC0 with 3 takes 3, which leads to 0x81
// and the rate 7. In the last row KXAV steps 4 bytes over the short 0xB3 and reads 7, while ZLAV
// steps the stated 2 and reads 5.
TEST(Kxav, CodeTablesOfBothRevisions)
{
    const struct {
        KxavFrame frame;
        int32_t VX_FRAME_INFO::*field;
        int kxav;
        int zlav;
    } cases[] = {
        {{.variant = 2}, &Frame::framesubtype, VX_SUBTYPE_I_VARIANT2, VX_SUBTYPE_I_VARIANT2},
        {{.type = kKxavB}, &Frame::framesubtype, VX_SUBTYPE_B, VX_SUBTYPE_B},
        {{.type = 0x80}, &Frame::frametype, VX_FRAME_UNKNOWN, VX_FRAME_UNKNOWN},
        {{.type = 0xF2}, &Frame::frametype, VX_FRAME_DATA, VX_FRAME_UNKNOWN},
        {{.type = 0x55}, &Frame::framesubtype, 256, 256},
        {{.type = kKxavData, .variant = 14}, &Frame::framesubtype, 11, 11},
        {{.type = kKxavData, .variant = 23}, &Frame::framesubtype, 26, 0},
        {{.type = kKxavData, .variant = 24}, &Frame::framesubtype, 0, 0},
        {{.descriptors = {0x81, 0, 13, 0}}, &Frame::encodetype, VX_ENCODE_H263, VX_ENCODE_H263},
        {{.descriptors = {0x81, 0, 15, 0}}, &Frame::encodetype, VX_ENCODE_KXAV_15, VX_ENCODE_UNKNOWN},
        {{.descriptors = {0x80, 1, 0, 0, 0x81, 0, 2, 0}}, &Frame::deinterlace, 2, 2},
        {{.descriptors = {0x83, 1, 10, 0}}, &Frame::encodetype, VX_ENCODE_G711U, VX_ENCODE_G711U},
        {{.descriptors = {0x83, 1, 48, 0}}, &Frame::bitspersample, 8, 8},
        {{.descriptors = {0x8C, 0, 2, 26, 13, 0, 0, 0}}, &Frame::samplespersec, 64000, 64000},
        {{.descriptors = {0x8C, 0, 2, 26, 9, 21, 0, 0}}, &Frame::bitspersec, 384000, 0},
        {{.descriptors = {0xA0, 0, 9, 0}}, &Frame::millisecond, 9, 0},
        {{.descriptors = {0x89, 2, 0, 0}}, &Frame::encrypttype, 3, 3},
        {{.descriptors = {0x89, 3, 0, 0}}, &Frame::encrypttype, 0, 0},
        {{.descriptors = {0x95, 6, 0, 0, 0, 0, 0, 0}}, &Frame::encrypttype, 7, 7},
        {{.descriptors = {0xB5, 4, 2, 0}}, &Frame::encrypttype, 9, 0},
        // Stepping over what is not understood.
        {{.descriptors = {0x86, 9, 9, 9, 0xC0, 0, 9, 9, 0xC0, 3, 9, 0x81, 0, 8, 7}}, &Frame::rate, 7, 7},
        {{.descriptors = {0xB3, 2, 0x81, 0, 0x81, 5, 8, 7}}, &Frame::rate, 7, 5},
    };
    // Each row is copied, so switching the frame to ZLAV does not alter the table.
    for (auto [frame, field, kxav, zlav] : cases) {
        SCOPED_TRACE(testing::PrintToString(frame.Build()));
        EXPECT_EQ(ParseOne(frame).*field, kxav);
        frame.zlav = true;
        EXPECT_EQ(ParseOne(frame).*field, zlav);
    }
}

TEST(Kxav, ADescriptorThatOverrunsItsAreaIsIgnored)
{
    // Each entry lacks bytes that its own fields call for: 0x82 has 7 of 8, and 0xB1 claims 9 but
    // has 4. At 16 bytes a block, 64 by 64 blocks need 65536, a number that would turn into 0 in
    // 16 bits.
    const Bytes overruns[] = {{0x82, 1, 0, 0, 9, 9, 9},
                              {0x99, 1, 1, 9, 9, 9, 9, 0, 0},
                              {0x99, 64, 64, 9, 9, 9, 9, 0},
                              {0x9C, 1, 1, 1, 2, 0, 0, 0, 9},
                              {0xB0, 8, 9, 9, 0, 0, 0, 1},
                              {0xB1, 9, 9, 9},
                              {0xB4, 4, 1, 1}};
    for (const Bytes& descriptors : overruns) {
        const Frame f = ParseOne({.descriptors = descriptors, .payload = kPayload});
        // The descriptor area keeps its size, so the payload is still found where it belongs.
        EXPECT_EQ(f.body, kPayload);
        EXPECT_EQ(f.width + f.n_slice + f.digtalsignatureencdeclen + f.tagB0len + f.tagB1len + f.tagB4size, 0);
    }
}

// Two layers with a key frame each run through one stream, and every later picture takes its size
// and codec from the key frame of its own layer. Frame 3 claims a size of 8 by 8 and frame 5
// another codec, and neither counts; the rate of 12 in frame 5 does.
TEST(Kxav, PicturesInheritFromTheKeyFrameOfTheirLayer)
{
    const Bytes layer1{0x94, 2, 1, 0};
    const Frames frames = Parse({
        {.sequence = 1, .descriptors = {0x80, 0, 44, 36, 0x81, 0, kKxavCodecH264, 25}, .payload = H264Clip()[0].bytes},
        {.sequence = 2, .descriptors = Concat({layer1, {0x80, 0, 80, 60, 0x81, 0, 9, 15}})},
        {.type = kKxavP, .sequence = 3, .descriptors = {0x80, 0, 1, 1}},
        {.type = kKxavB, .sequence = 4, .descriptors = layer1},
        {.type = kKxavP, .sequence = 5, .descriptors = {0x81, 0, 1, 12}},
    });
    EXPECT_THAT(Field(frames, &Frame::width), ElementsAre(kClipWidth, 640, kClipWidth, 640, kClipWidth));
    EXPECT_THAT(Field(frames, &Frame::encodetype),
                ElementsAre(VX_ENCODE_H264, VX_ENCODE_MPEG2, VX_ENCODE_H264, VX_ENCODE_MPEG2, VX_ENCODE_H264));
    EXPECT_THAT(Field(frames, &Frame::rate), ElementsAre(25, 15, 25, 15, 12));
}

// Compares what a frame keeps from earlier ones in three ways of reading. The text of 0xB1 lasts
// until the next key frame, and the JPEG frame's own 'c' does not replace 'b'.
TEST(Kxav, ExtensionRecordsOutliveTheirFrames)
{
    const auto key = [](uint32_t sequence, uint8_t value) {
        return KxavFrame{.sequence = sequence, .descriptors = {0xB1, 3, value, 0xB2, 4, 1, 0}, .payload = kPayload};
    };
    const std::vector<KxavFrame> stream{{.type = kKxavP, .sequence = 1},
                                        key(2, 'a'),
                                        {.type = kKxavP, .sequence = 3},
                                        {.type = kKxavP, .variant = 1, .sequence = 4, .descriptors = {0xB2, 4, 2, 0}},
                                        {.type = kKxavP, .sequence = 5},
                                        key(6, 'b'),
                                        {.type = kKxavJpeg, .sequence = 7, .descriptors = {0xB1, 3, 'c'}}};
    const FileRoad file(BuildKxav(stream));
    Frames byIndex;
    // A read by index fetches one frame at a time, yet it must show the same inherited values as
    // the stream.
    for (size_t i = 0; i < stream.size(); ++i)
        byIndex.push_back(ReadByIndex(file.Handle(), i).value());

    for (const Frames& frames : {Parse(stream), Parse(stream, {}, 1), byIndex}) {
        EXPECT_THAT(Field(frames, &Frame::tagB1),
                    ElementsAre(Bytes(), Text("a"), Text("a"), Text("a"), Text("a"), Text("b"), Text("b")));
        // Key frame 2 less 1 gives 1, and frame 3 keeps that value instead of working out its own.
        // Frame 4 has a distance of 2 and gives 2, and frame 5 behind it falls back to 0. Key
        // frame 6 gives 5, which the JPEG frame keeps.
        EXPECT_THAT(Field(frames, &Frame::refframeseq), ElementsAre(0, 1, 1, 2, 0, 5, 5));
    }
}

TEST(Kxav, AGapInTheVideoNumbersGetsAPlaceholder)
{
    // The repeated 5 is no gap, and the audio number 70 does not disturb the count of the
    // pictures. Only the step from 6 to 8 adds a frame, with the number 7.
    const Frames frames = Parse(
        {{.sequence = 5}, {.sequence = 5}, {.type = kKxavAudio, .sequence = 70}, {.sequence = 6}, {.sequence = 8}});
    EXPECT_THAT(Field(frames, &Frame::valid), ElementsAre(VX_STATUS_OK, VX_STATUS_OK, VX_STATUS_OK, VX_STATUS_OK,
                                                          VX_STATUS_SEQUENCE_GAP, VX_STATUS_OK));
    EXPECT_THAT(Field(frames, &Frame::frameseq), ElementsAre(5, 5, 70, 6, 7, 8));
}

TEST(Kxav, TheHeadCheckCoversEveryByteAheadOfTheCheckByteAndNoOther)
{
    // Heads of any bytes, as fixtures leave some head bytes at 0 in every frame.
    for (unsigned seed = 1; seed <= 16; ++seed) {
        Bytes head = RandomBytes(kKxavHeadSize, seed);
        const auto holds = [&head] {
            return KXAVFrameHead::Read(std::span<const uint8_t, kKxavHeadSize>(head)).checkByteHolds;
        };
        // The byte must be set after the random fill, which would otherwise leave a check that
        // fails from the start.
        head[23] = Sum8(ByteSpan(head).first(23));
        ASSERT_TRUE(holds()) << "seed " << seed;
        for (size_t pos = 0; pos < 23; ++pos) {
            // Flipping the top bit changes the sum by 128 modulo 256, which is never 0, so the
            // check must fail at each position. The second flip restores the byte for the next
            // round.
            head[pos] ^= 0x80;
            EXPECT_FALSE(holds()) << "seed " << seed << ", byte " << pos;
            head[pos] ^= 0x80;
        }
        ++head[23];
        EXPECT_FALSE(holds()) << "seed " << seed;
    }
}

// Puts one damaged frame among good ones and lists the statuses it leaves behind. A frame whose
// first byte is gone leaves only 5, one that is cut off ahead of its tail leaves only 2, and many
// rows give both. The stream type is not told to the reader, so it has to be recognized as well.
TEST(Kxav, ADamagedHeadOrTailCostsThatFrameOnly)
{
    using Damage = void (*)(Bytes&);
    // The good frame has 24 + 70 + 8 = 102 bytes. A length of 31 is less than the 32 that head and
    // tail need, 0x02 in byte 15 adds over 33 million, and 0x02 in byte 14 adds 131072. These rows
    // seal the head again, so that the length is wrong but the check byte holds. Byte 30 lies in
    // the payload, and erasing it leaves the frame one byte short of its stated length.
    const struct {
        Damage damage;
        std::vector<uint32_t> kxav, zlav;
    } cases[] = {
        {[](Bytes& f) { ++f[23]; }, {2, 5}, {2, 5}},
        {[](Bytes& f) { f[12] = 31, SealKxavHead(f); }, {2, 5}, {2, 5}},
        {[](Bytes& f) { f[15] = 0x02, SealKxavHead(f); }, {2, 5}, {2, 5}},
        {[](Bytes& f) { f[14] = 0x02, SealKxavHead(f); }, {5}, {5}},
        {[](Bytes& f) { f[0] = 0; }, {5}, {5}},
        {[](Bytes& f) { ++f.back(); }, {2, 5}, {11}},
        {[](Bytes& f) { f.erase(f.begin() + 30); }, {2, 5}, {2}},
        {[](Bytes& f) { f.resize(30); }, {2}, {2}},
    };
    for (const bool zlav : {false, true}) {
        const Bytes good = KxavFrame{.type = kKxavAudio, .payload = kPayload, .zlav = zlav}.Build();
        for (const auto& row : cases) {
            Bytes bad = good;
            row.damage(bad);
            std::vector<uint32_t> statuses = zlav ? row.zlav : row.kxav;
            statuses.insert(statuses.begin(), VX_STATUS_OK);
            // Two good frames behind the damage show that reading goes on in step, not just that
            // one more head is found.
            statuses.insert(statuses.end(), {VX_STATUS_OK, VX_STATUS_OK});
            const Frames frames = ParseStream(Concat({good, bad, good, good}), VX_STREAM_UNKNOWN, 9);
            EXPECT_EQ(Field(frames, &Frame::valid), statuses) << "zlav " << zlav << ", row " << &row - cases;
        }
    }
}

TEST(Kxav, FramesShorterThanTheBytesThatAHeadWaitsForComeOutAtTheEnd)
{
    // Audio frames of 32 and 40 bytes, then a tail without its frame in the last bytes of the stream.
    constexpr size_t kTailSize = 8;
    const Bytes tiny = KxavFrame{.type = kKxavAudio}.Build();
    const Bytes small = KxavFrame{.type = kKxavAudio, .payload = Bytes(8, 0x11)}.Build();
    // 32 + 40 + 8 makes 80 bytes in all. The lone tail comes out as a frame of 4 bytes, not 8.
    const Bytes bytes = Concat({tiny, small, Bytes(tiny.end() - kTailSize, tiny.end())});
    for (const size_t chunkSize : {kWhole, size_t{1}, size_t{9}}) {
        const Frames frames = StreamRoad(VX_STREAM_KXAV).Parse(bytes, chunkSize);
        EXPECT_THAT(Field(frames, &Frame::valid), ElementsAre(VX_STATUS_OK, VX_STATUS_OK, VX_STATUS_STRAY_TAIL))
            << chunkSize;
        EXPECT_THAT(Field(frames, &Frame::framedatalen), ElementsAre(32, 40, 4)) << chunkSize;

        // Cut one byte short, the second frame waits, and the flush finds only its tail.
        StreamRoad road(VX_STREAM_KXAV);
        const Frames fed = road.Feed(std::span(bytes).first(tiny.size() + small.size() - 1), chunkSize);
        EXPECT_THAT(Field(fed, &Frame::framedatalen), ElementsAre(32)) << chunkSize;
        EXPECT_THAT(Field(road.Flush(), &Frame::valid), ElementsAre(VX_STATUS_STRAY_TAIL)) << chunkSize;
    }
}

TEST(Kxav, ChecksumsAndWatermarks)
{
    const auto checked = [](uint32_t value, uint8_t kind) {
        return KxavFrame{.descriptors = ByteWriter().U8(0x88).LE32(value).LE16(0).U8(kind), .payload = kPayload};
    };
    // Kinds 0, 1 and 2 are sum, XOR and CRC-32. Kind 3 is not checked, so its value of 0 passes;
    // the last frame has a known kind with a wrong value.
    const Frames sums = Parse({checked(Sum32(kPayload), 0), checked(Xor32(kPayload), 1), checked(Crc32(kPayload), 2),
                               checked(0, 3), checked(1, 2)});
    EXPECT_THAT(Field(sums, &Frame::valid),
                ElementsAre(VX_STATUS_OK, VX_STATUS_OK, VX_STATUS_OK, VX_STATUS_OK, VX_STATUS_BAD_CHECKSUM));

    const Bytes mark = Watermark("BMP ", kPayload);
    Bytes altered = mark;
    ++altered.back();
    // 40 bytes hold the 12 of the watermark's head and 28 of its 70 data bytes.
    const Bytes cut = Slice(mark, 0, 40);
    const auto watermark = [](const Bytes& payload) {
        return KxavFrame{.type = kKxavData, .variant = 6, .payload = payload};
    };
    const Frames marks = Parse({watermark(mark), watermark(altered), watermark(cut), watermark({1, 2})});
    EXPECT_THAT(Field(marks, &Frame::valid),
                ElementsAre(VX_STATUS_OK, VX_STATUS_BAD_WATERMARK, VX_STATUS_BAD_WATERMARK, VX_STATUS_BAD_WATERMARK));
    EXPECT_THAT(Field(marks, &Frame::framesubtype),
                ElementsAre(VX_SUBTYPE_WATERMARK_BMP, VX_SUBTYPE_WATERMARK_BMP, VX_SUBTYPE_WATERMARK_BMP, 0));
    // The head is taken off even when only the checksum fails. A watermark that is cut short keeps
    // all its bytes, and two bytes are too few to tell a subtype.
    EXPECT_THAT(Bodies(marks), ElementsAre(kPayload, Slice(altered, 12), cut, Bytes{1, 2}));
}

TEST(Kxav, DataPrefixesAreReadAfterDecryptionAndNeverFromCiphertext)
{
    KxavFrame brief{.type = kKxavData, .variant = 18, .payload = Concat({{4, 1, 2, 3}, kPayload})};
    KxavFrame full{.type = kKxavData, .variant = 17, .payload = Concat({{11, 0, 1, 1, 2, 1, 3, 1, 0, 0, 4}, kPayload})};
    // The checksum is taken over the plain payload, so this has to happen before Encrypt256
    // changes it in place.
    brief.descriptors = ByteWriter().U8(0x88).LE32(Crc32(brief.payload)).LE16(0).U8(2);
    const std::vector<KxavFrame> stream{brief.Encrypt256(KeyRecord(1)), full.Encrypt256(KeyRecord(1))};

    const FileRoad file(BuildKxav(stream), VX_STREAM_KXAV, BothKeys);
    for (const Frames& f : {Parse(stream, BothKeys),
                            Frames{ReadByIndex(file.Handle(), 0).value(), ReadByIndex(file.Handle(), 1).value()}}) {
        EXPECT_THAT(Bodies(f), ElementsAre(kPayload, kPayload));
        EXPECT_THAT(Field(f, &Frame::valid), Each(VX_STATUS_OK));
        // 1, 1 and 2, 1 read as 0x0101 and 0x0102, that is 257 and 258.
        EXPECT_THAT((std::array<int, 7>{f[0].dataattr1, f[0].dataattr2, f[0].dataattr3, f[1].dataword1, f[1].dataword2,
                                        f[1].dataattr4, f[1].dataattr5}),
                    ElementsAre(1, 2, 3, 257, 258, 3, 4));
    }
    // Encrypt256 changed `brief` and `full` themselves, so these payloads are ciphertext. Without
    // a key they come out whole, with no prefix taken off.
    EXPECT_THAT(Bodies(Parse(stream)), ElementsAre(brief.payload, full.payload));
    // A prefix of 9 bytes does not fit into a payload of 2, so the body stays as it is.
    EXPECT_THAT(ParseOne({.type = kKxavData, .variant = 18, .payload = {9, 1}}).body, ElementsAre(9, 1));
}

TEST(Kxav, ADecryptedFrameReadsAsPlainWhenParsedAgain)
{
    KxavFrame twice = KxavFrame{.payload = kPayload}.EncryptWhole();
    // Two descriptors now describe a payload that was encrypted once. Obeying both would decrypt
    // it twice and spoil it.
    twice.descriptors = Concat({{0x95, 0, 0, 0, 70, 0, 0, 0}, twice.descriptors});
    for (const KxavFrame& frame : {KxavFrame{.payload = kPayload}.EncryptRange(3, 40),
                                   KxavFrame{.payload = kPayload}.Encrypt256(KeyRecord(1), 9), twice}) {
        const Frame withoutKey = ParseOne(frame);
        EXPECT_EQ(withoutKey.body, frame.payload);
        EXPECT_NE(withoutKey.encrypttype, 0);
        EXPECT_EQ(withoutKey.valid, VX_STATUS_OK);

        const Frame decrypted = ParseOne(frame, BothKeys);
        EXPECT_EQ(decrypted.body, kPayload);
        EXPECT_EQ(decrypted.encrypttype + decrypted.encryptlen, 0);
        // The keys are still set here, so the bytes handed out must no longer call for decryption,
        // or the plain payload would be decrypted again.
        EXPECT_EQ(StreamRoad(VX_STREAM_KXAV, BothKeys).Parse(decrypted.data).at(0).body, kPayload);
    }
}

// The first frame uses a key record that BothKeys does not set. The second asks for bytes 60 to 76
// of a payload of 70, and the third for 0xFFFFFFF0 bytes.
TEST(Kxav, AFailedDecryptionLeavesThePayloadAlone)
{
    const KxavFrame frames[] = {
        KxavFrame{.payload = kPayload}.Encrypt256(KeyRecord(2)),
        {.descriptors = {0x95, 0, 60, 0, 16, 0, 0, 0}, .payload = kPayload},
        {.descriptors = {0x95, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF}, .payload = kPayload, .zlav = true}};
    for (const KxavFrame& frame : frames) {
        const Frame delivered = ParseOne(frame, BothKeys);
        EXPECT_EQ(delivered.valid, VX_STATUS_DECRYPT_FAILED);
        EXPECT_EQ(delivered.body, frame.payload);
    }
}

TEST(Kxav, OnlyTheLastKeyTypeIsHandedOverAndARefusedKeyChangesNothing)
{
    const Frames frames =
        Parse({KxavFrame{.payload = kPayload}.EncryptWhole(), KxavFrame{.payload = kPayload}.Encrypt256(KeyRecord(1)),
               KxavFrame{.payload = kPayload}.Encrypt256(KeyRecord(2))},
              [](VX_HANDLE handle) {
                  // No data comes between these calls, so the AES key is dropped when the type
                  // changes, and the first frame stays encrypted. The two AES-256 keys are of one
                  // type and both remain in use. The refused call with type 3 disturbs neither.
                  SetKey(handle, VX_ENCRYPT_AES, kAesKey);
                  SetKey(handle, VX_ENCRYPT_AES256, KeyRecord(1));
                  SetKey(handle, VX_ENCRYPT_AES256, KeyRecord(2));
                  EXPECT_EQ(VX_StreamEncryptKey(handle, 3, kAesKey.data(), 16), VX_ERR_BAD_PARAMETER);
              });
    EXPECT_THAT(Field(frames, &Frame::encrypttype), ElementsAre(VX_ENCRYPT_AES, 0, 0));
}

} // namespace
} // namespace Tovra::Vexil::Testing
