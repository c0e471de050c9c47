/*
 * Feeds hand-made FLV tags to the parser and compares bodies and fields. The helpers build each
 * side of a comparison: AvcTag, AvcHeader and AudioTag make the input, while Units also makes the
 * expected picture with start codes. ExpectBodies reads a file both in sequence and by index,
 * since both ways have to rebuild the same headers. The later tests damage sizes and lengths and
 * check how many tags that costs.
 */
#include "Formats/FlvSamples.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace Tovra::Vexil::Testing {
namespace {

// The low five bits of the first byte give the H.264 unit type: 6 for SEI, 7 and 8 for the
// parameter sets, 5 for an IDR slice and 1 for another slice. The bytes behind it are filler and
// cannot be decoded.
const Bytes kSei{0x06, 0x05, 0x80};
const Bytes kSps{0x67, 0x42, 0x11};
const Bytes kPps{0x68, 0xCE};
const Bytes kIdr{0x65, 0x88, 0x84};
const Bytes kInter{0x41, 0x9A, 0x22};
const Bytes kSamples(100, 0xAA);

// Both forms put four bytes before each unit, so a picture keeps its size. kIdr gets 00 00 00 03
// as a length, or 00 00 00 01 as a start code.
Bytes Units(const std::vector<Bytes>& units, bool startCodes)
{
    ByteWriter all;
    for (const Bytes& unit : units)
        all.BE32(startCodes ? 1 : unit.size()).Append(unit);
    return all;
}

Bytes AvcTag(bool key, const Bytes& units)
{
    // After the head byte come packet type 1, for units, and a composition time of 0.
    return FlvTag(kFlvVideo, ByteWriter().U8(key ? 0x17 : 0x27).U8(1).BE24(0).Append(units));
}

// A tag of packet type 0 with the decoder configuration. The low five bits of the count byte hold
// the number of sequence sets, so two sets give 0xE2. One picture set, kPps, always follows.
Bytes AvcHeader(const std::vector<Bytes>& spsList)
{
    ByteWriter data;
    data.Append({0x17, 0, 0, 0, 0, 1, 0x42, 0, 30, 0xFF}).U8(0xE0 | spsList.size());
    for (const Bytes& sps : spsList)
        data.BE16(sps.size()).Append(sps);
    return FlvTag(kFlvVideo, data.U8(1).BE16(kPps.size()).Append(kPps));
}

Bytes AudioTag(const Bytes& head)
{
    return FlvTag(kFlvAudio, Concat({head, kSamples}));
}

void ExpectBodies(const Bytes& file, const std::vector<Bytes>& bodies)
{
    const FileRoad road(file);
    EXPECT_EQ(Bodies(road.frames), bodies);
    for (size_t i = 0; i < bodies.size(); ++i)
        EXPECT_EQ(ReadByIndex(road.Handle(), i).value().body, bodies[i]) << "by index " << i;
}

TEST(Flv, KeyFramesGetTheParameterSetsInForce)
{
    // Nine tags give five bodies, as configurations are no frames. An IDR picture gets the sets in
    // front unless it brings its own, and of two sequence sets the first is used. The last two
    // configurations, one claiming a set of 0xFFFF bytes that are not there and one with a set of
    // 60,000 bytes, leave newSps in force.
    const Bytes newSps{0x67, 0x4D, 0x22, 0x33};
    const Bytes idrOnly = AvcTag(true, Units({kIdr}, false));
    ExpectBodies(FlvFile({AvcHeader({kSps}), idrOnly, AvcTag(false, Units({kSei, kInter}, false)),
                          AvcTag(true, Units({kSei, kSps, kPps, kIdr}, false)), AvcHeader({newSps, kSps}), idrOnly,
                          FlvTag(kFlvVideo, {0x17, 0, 0, 0, 0, 1, 0x42, 0, 30, 0xFF, 0xE1, 0xFF, 0xFF}),
                          AvcHeader({Bytes(60000, 0x67)}), idrOnly}),
                 {Units({kSps, kPps, kIdr}, true), Units({kSei, kInter}, true), Units({kSei, kSps, kPps, kIdr}, true),
                  Units({newSps, kPps, kIdr}, true), Units({newSps, kPps, kIdr}, true)});
}

TEST(Flv, FramesAcrossTheBlocksOfAFileAndTheChunksOfAStreamGetTheirHeaders)
{
    // Pictures larger than the blocks in which files are read, between small tags, and sets too large to go in front
    // of a picture where it lies.
    const Bytes largeSps = Concat({{0x67}, Bytes(1000, 0x42)});
    std::vector<Bytes> tags{AvcHeader({kSps}), FlvTag(kFlvAudio, {0xAF, 0, 0x12, 0x10})};
    std::vector<Bytes> bodies;
    for (unsigned i = 0; i < 24; ++i) {
        if (i == 12)
            tags.push_back(AvcHeader({largeSps}));
        // The sizes jump up and down: i = 10 gives 370,000 random bytes and i = 11 gives 7,000.
        const Bytes picture = Concat({i % 3 == 0 ? kIdr : kInter, RandomBytes(i * 37'000 % 400'000, i)});
        tags.push_back(AvcTag(i % 3 == 0, Units({picture}, false)));
        // Every third picture is a key frame and needs the sets. The new configuration arrives
        // just before i = 12, itself a key frame, so that is the first to carry largeSps.
        bodies.push_back(i % 3 != 0 ? Units({picture}, true) : Units({i < 12 ? kSps : largeSps, kPps, picture}, true));
        tags.push_back(AudioTag({0xAF, 1}));
        // The ADTS header states its own seven bytes too: 0x0D << 3 plus the top three bits of
        // 0x7F is 104 + 3 = 107, for 100 bytes of samples.
        bodies.push_back(Concat({{0xFF, 0xF1, 0x50, 0x80, 0x0D, 0x7F, 0xFC}, kSamples}));
    }
    const Bytes file = FlvFile(tags);
    ExpectBodies(file, bodies);
    for (const size_t chunkSize : {size_t{1400}, size_t{100'000}, kWhole})
        EXPECT_EQ(Bodies(ParseStream(file, VX_STREAM_FLV, chunkSize)), bodies) << "in chunks of " << chunkSize;
}

TEST(Flv, VideoIsLeftAloneOnceItHadStartCodes)
{
    // The first picture is converted. Once one with a start code has been seen, the third keeps
    // its length 00 00 00 03 as it is.
    const Bytes withLength = Units({kInter}, false);
    const Bytes withStartCode = Units({kInter}, true);
    ExpectBodies(FlvFile({AvcTag(false, withLength), AvcTag(false, withStartCode), AvcTag(false, withLength)}),
                 {withStartCode, withStartCode, withLength});
}

TEST(Flv, AacGetsTheHeaderOfTheConfigurationInForce)
{
    // The tag head is the same for both frames and says 44 kHz, so the 8000 of the second can only
    // come from the configuration. 0x15 0x88 holds rate index 11 and one channel, which appear in
    // the ADTS header as 0x6C 0x40.
    const Bytes raw = AudioTag({0xAF, 1});
    const Bytes file =
        FlvFile({FlvTag(kFlvAudio, {0xAF, 0, 0x12, 0x10}), raw, FlvTag(kFlvAudio, {0xAF, 0, 0x15, 0x88}), raw});
    ExpectBodies(file, {Concat({{0xFF, 0xF1, 0x50, 0x80, 0x0D, 0x7F, 0xFC}, kSamples}),
                        Concat({{0xFF, 0xF1, 0x6C, 0x40, 0x0D, 0x7F, 0xFC}, kSamples})});
    EXPECT_EQ(Field(ParseStream(file), &Frame::samplespersec), (std::vector{44100, 8000}));
}

TEST(Flv, DescribesAudioByItsFirstByte)
{
    // From the top: four bits of format, two of rate, one of sample size and one of channels. 0x3B
    // is format 3, rate 2 (22050 Hz), 16 bits, stereo. 0x7E has rate bits for 44100 Hz, but G.711
    // is expected at 8000 Hz.
    const std::pair<uint8_t, std::tuple<int, int, int, int>> cases[] = {{0x00, {VX_ENCODE_PCM8, 5512, 8, 1}},
                                                                        {0x16, {VX_ENCODE_ADPCM, 11025, 16, 1}},
                                                                        {0x2F, {0, 44100, 16, 2}},
                                                                        {0x3B, {VX_ENCODE_PCM16, 22050, 16, 2}},
                                                                        {0x7E, {VX_ENCODE_G711A, 8000, 16, 1}},
                                                                        {0x82, {VX_ENCODE_G711U, 8000, 16, 1}}};
    for (const auto& [first, expected] : cases) {
        const Frame frame = ParseStream(AudioTag({first}), VX_STREAM_FLV).at(0);
        EXPECT_EQ(std::tuple(frame.encodetype, frame.samplespersec, frame.bitspersample, frame.channels), expected);
    }
}

TEST(Flv, AddsTheSignedCompositionTimeToTheExtendedTimestamp)
{
    const LogCapture log;
    // 0xFFFFFF is -1 as a signed 24-bit number, so one is taken from 0x02000000. That time does
    // not fit in 24 bits, so its extension byte has to be read as well.
    const Bytes tag = FlvTag(kFlvVideo, Concat({{0x27, 1, 0xFF, 0xFF, 0xFF}, Units({kInter}, false)}), 0x02000000);
    EXPECT_EQ(ParseStream(tag, VX_STREAM_FLV).at(0).timestamp, 0x01FFFFFFU);
    EXPECT_TRUE(log.Contains("Negative cts"));
}

TEST(Flv, PassesOverWhatIsNoFrame)
{
    // The first three tags are no pictures and take no number. The next three each take one: a
    // length of 0xFFFFFFFC, which wraps to 0 in 32 bits when its own four bytes are added, lengths
    // of zero, and a length of 9 with one byte left. The good picture is thus number 4.
    const Frames frames = ParseStream(
        FlvFile({FlvTag(18, kSamples), FlvTag(kFlvVideo, {0x14, 1, 2}), FlvTag(kFlvVideo, {0x17, 2, 0, 0, 0}),
                 AvcTag(true, {0xFF, 0xFF, 0xFF, 0xFC, 0x65}), AvcTag(true, Bytes(9)),
                 AvcTag(false, {0, 0, 0, 9, 0x41}), AvcTag(false, Units({kInter}, false))}));
    EXPECT_EQ(Field(frames, &Frame::frameseq), std::vector{4}) << "the three malformed pictures leave a gap";
}

TEST(Flv, AWrongSizeCostsOneTag)
{
    const Bytes tag = AudioTag({0x72});
    // The true size is 101. 50 ends inside the tag, 103 inside its PreviousTagSize, 150 inside the
    // next tag, and 0xFFFFFF far behind the end of the input.
    for (const uint32_t size : {50U, 103U, 150U, 0xFFFFFFU}) {
        for (const size_t chunkSize : {size_t{1}, kWhole}) {
            // The slice keeps what follows the size field, so just those three bytes differ from
            // the good tag.
            const Bytes damaged = ByteWriter().U8(kFlvAudio).BE24(size).Append(Slice(tag, 4));
            const Frames frames = ParseStream(FlvFile({damaged, tag, tag}), VX_STREAM_FLV, chunkSize);
            EXPECT_EQ(Field(frames, &Frame::valid),
                      (std::vector<uint32_t>{VX_STATUS_BAD_LENGTH, VX_STATUS_OK, VX_STATUS_OK}))
                << size;
        }
    }
    // Eleven bytes that pass for a tag header, claiming 5000 bytes where two tags of 116 follow.
    // Neither may be swallowed.
    const Bytes falseHeader = ByteWriter().U8(kFlvVideo).BE24(5000).Fill(7);
    EXPECT_EQ(Bodies(ParseStream(FlvFile({falseHeader, tag, tag}), VX_STREAM_FLV)), std::vector(2, kSamples));
    EXPECT_EQ(Bodies(ParseStream(FlvFile({{kFlvVideo}, tag, tag}), VX_STREAM_FLV)), std::vector(2, kSamples))
        << "a stray byte that makes a header with the first ten of a tag";
}

TEST(Flv, EachOfManyWrongSizesIsSettledByItsOwnBytes)
{
    // The whole stream is about 1.16 MB and each tag claims over 16 MB, so waiting for a claimed
    // size to arrive would hold back the tags behind it. Searching the rest of the input anew for
    // each tag would make the work grow with the square of the count.
    constexpr size_t kCount = 10000;
    const Bytes damaged = ByteWriter().U8(kFlvAudio).BE24(0xFFFFFF).Append(Slice(AudioTag({0x72}), 4));
    const Frames frames = ParseStream(FlvFile(std::vector(kCount, damaged)), VX_STREAM_FLV, 1400);
    EXPECT_EQ(Bodies(frames), std::vector(kCount, kSamples));
}

TEST(Flv, TheLastTagNeedsNoPreviousTagSize)
{
    const Bytes tag = AudioTag({0x72});
    ExpectBodies(FlvFile({tag, Slice(tag, 0, tag.size() - 4)}), {kSamples, kSamples});

    // The length of the first unit is also its offset in the tag.
    const std::vector<Bytes> units{Concat({kSei, Bytes(13, 0xAA)}), kInter};
    // The first unit has 3 + 13 = 16 bytes, and its length field lies behind 11 bytes of tag
    // header and 5 of picture head, also 16.
    const Bytes picture = AvcTag(false, Units(units, false));
    ExpectBodies(FlvFile({Slice(picture, 0, picture.size() - 4)}), {Units(units, true)});
}

} // namespace
} // namespace Tovra::Vexil::Testing
