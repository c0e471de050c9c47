/*
 * Checks how MPEG-2 program streams are split into frames, along two roads: Stream() feeds the
 * bytes to the parser as a stream, and File() parses them as a file and reads each frame again by
 * its index. The PsRoads tests put the same expectations to both roads and ask IsFile() where the
 * results differ; the other suites cover one road alone. A test joins packs with Concat, parses
 * them, and compares lists made by Bodies, Values or DatesOf. Those lists have the order in which
 * frames are finished: a picture is held until something shows its end, so sound that lies behind
 * a picture may come out before it.
 */
#include "Formats/PsSamples.h"
#include "StreamAnalzyer/MPEG-2/PSStream.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Tovra::Vexil::Testing::Ps {
namespace {

using Ints = std::vector<int>;
using Dates = std::vector<TimeInfo>;
using Pieces = std::vector<Bytes>;

// PTS count at 90 kHz, so ticks divided by 90 are milliseconds: a PTS of 900 is a timestamp of 10.
constexpr uint64_t kTicksPerSecond = 90000;
// A PTS has 33 bits and starts again from zero at this value.
constexpr uint64_t kPtsWrap = uint64_t{1} << 33;

// The least that passes for H.264: no more of it is read than these bytes.
const Bytes kIdr{0, 0, 1, 0x65, 0xB8, 0x5F};
// The NAL unit type is in the low five bits of the fourth byte: 0x65 above is type 5, an IDR
// slice, and 0x41 is type 1, a slice of another picture.
const Bytes kPredicted{0, 0, 1, 0x41, 0xE3, 0x7F};
// Main profile, level 3.
const Bytes kSps{0, 0, 1, 0x67, 77, 0, 30, 0xDA, 0x0B, 0x21, 0x20};

// A pack that holds the map and no packet of video or sound, so that it sets the codecs without
// adding a frame.
Bytes MapPack(uint8_t videoType, uint8_t audioType = kG711A)
{
    return Concat({PackHeader(), StreamMap({{videoType, kVideoId}, {audioType, kAudioId}})});
}

// Leaves the flags unset, so the private codec's rules for joining packets find nothing here;
// pictures of the open codecs are told by their start codes.
Bytes VideoPack(const Bytes& payload, std::optional<uint64_t> pts = {})
{
    return Concat({PackHeader(), Pes(kVideoId, payload, {.pts = pts})});
}

// The map comes first because the payloads take their codec from it. Each payload gets a pack and
// a packet of its own, so the borders between the payloads are the packet borders that a test
// wants to try.
Bytes VideoPacks(uint8_t videoType, const Pieces& payloads)
{
    ByteWriter packs;
    packs.Append(MapPack(videoType));
    for (const Bytes& payload : payloads)
        packs.Append(VideoPack(payload));
    return packs;
}

// The stream road with the plain program stream type; tests that need another type or a piece size
// call ParseStream themselves.
Frames Stream(const Bytes& bytes)
{
    return ParseStream(bytes, VX_STREAM_PS);
}

/// The frames of the file road, each of which has to read back alike.
Frames File(const Bytes& bytes, int streamType = VX_STREAM_PS)
{
    const FileRoad road(bytes, streamType);
    EXPECT_EQ(road.result, VX_OK);
    for (const Frame& frame : road.frames) {
        // A failed read turns into an empty frame, so it shows as a body that differs instead of
        // ending the test with an access to an empty optional.
        const Frame again = ReadByIndex(road.Handle(), frame.index.fileindex).value_or(Frame());
        EXPECT_TRUE(again.body == frame.body);
        // Read by index, a KXPS frame gives its body as its data, without the pack and map around
        // it; the other types give the same data as the parse did.
        EXPECT_TRUE(again.data == (streamType == VX_STREAM_KXPS ? frame.body : frame.data));
    }
    return road.frames;
}

void Append(const std::string& path, const Bytes& bytes)
{
    // Append mode writes at the end the file has now, which is what puts the bytes behind a file
    // that was grown with resize_file. The stream is a temporary, so it is closed, and its bytes
    // written out, before the function returns.
    std::ofstream(path, std::ios::app | std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
}

// Gathers the seven date fields of each frame into one TimeInfo, in the order of its members, so
// that a failed comparison covers the whole date at once.
Dates DatesOf(const Frames& frames)
{
    Dates dates;
    for (const Frame& f : frames)
        dates.push_back({f.year, f.month, f.day, f.hour, f.minute, f.second, f.millisecond});
    return dates;
}

// Converts the field to int whatever its own type is, so that one list type serves for every field
// and can be written with plain numbers and enumerators.
template <class T>
Ints Values(const Frames& frames, T VX_FRAME_INFO::*field)
{
    const auto values = Field(frames, field);
    return {values.begin(), values.end()};
}

// The parameter picks the road: true for the file, false for the stream. Parse() hides the choice,
// and with File() it adds the reading back by index to each test that uses it.
class PsRoads : public testing::TestWithParam<bool> {
protected:
    static bool IsFile() { return GetParam(); }
    static Frames Parse(const Bytes& bytes) { return IsFile() ? File(bytes) : Stream(bytes); }
};

// The prefix is empty, and the lambda names the two runs, so a failure reads as File or Stream
// instead of a number.
INSTANTIATE_TEST_SUITE_P(, PsRoads, testing::Bool(), [](const auto& road) { return road.param ? "File" : "Stream"; });

// The first picture has no map and no parameter sets before it and is dropped, as is the sound
// wrapped in a private packet. Sound is numbered apart from video, which gives the sequence 1, 1,
// 2.
TEST_P(PsRoads, VideoWaitsForAMapOrItsCodecsHeadersAndAudioDoesNot)
{
    const Frames frames = Parse(Concat({VideoPack(kIdr), AudioPack({1}, 900), Pes(kPrivateId, Pes(kAudioId, {2})),
                                        MapPack(kH264), VideoPack(kIdr, 1800), VideoPack(kPredicted, 2700)}));
    ASSERT_EQ(Bodies(frames), (Pieces{{1}, kIdr, kPredicted}));
    EXPECT_EQ(Values(frames, &Frame::encodetype), (Ints{0, VX_ENCODE_H264, VX_ENCODE_H264}));
    EXPECT_EQ(Values(frames, &Frame::timestamp), (Ints{10, 20, 30}));
    EXPECT_EQ(Values(frames, &Frame::frameseq), (Ints{1, 1, 2}));
    // Nothing has described this sound yet: its encode type is 0 and its rate is the fallback of
    // 16000, not the 8000 that A-law gets behind a map.
    EXPECT_EQ(frames[0].samplespersec, 16000);
}

/// Quiet G.711 holds bytes that read as MPEG audio headers; that the frame of one ends with the packet proves nothing.
TEST_P(PsRoads, SoundWithoutAMapIsNotTakenForMpegAudioByOneHeader)
{
    // MPEG-2 layer III at 56 kbit/s and 16 kHz, with padding: 253 bytes.
    const Bytes header{0xFF, 0xF3, 0x7A, 0xFE};
    // Alternates 0xFE and 0x7E, then lays the header at offset 320 - 253 = 67. A frame there would
    // take 72 * 56000 / 16000 + 1 = 253 bytes and end exactly with the packet, which is the
    // coincidence that must not count as proof.
    Bytes quiet(320);
    for (size_t i = 0; i < quiet.size(); ++i)
        quiet[i] = i % 2 == 0 ? 0xFE : 0x7E;
    std::ranges::copy(header, quiet.end() - 253);
    const Frames frames = Parse(AudioPack(quiet, 900));
    ASSERT_EQ(Bodies(frames), Pieces{quiet});
    EXPECT_EQ(frames[0].encodetype, VX_ENCODE_UNKNOWN);
}

/// The pictures of a program stream that ffmpeg wrote, with their times. ffprobe knows a picture's type only by the
/// position of its packet, which it gives only for the first that begins in a PES packet: the types come from a copy
/// of the stream alone.
std::vector<Packet> PicturesOf(const std::string& path, const std::string& format)
{
    // Bytes and types come from the copied video alone, times from the program stream itself. The
    // two lists are matched by position, so they have to be equally long.
    std::vector<Packet> pictures = VideoPackets(Ffmpeg("-i " + path + " -map 0:v -c copy -f " + format, format));
    const std::vector<Packet> timed = VideoPackets(path, Clock::kPresentation);
    // An ASSERT macro cannot be used in a function that returns a value. The check therefore lets
    // the run go on, and the loop stops at the shorter list to stay inside both.
    EXPECT_EQ(pictures.size(), timed.size());
    for (size_t n = 0; n < std::min(pictures.size(), timed.size()); ++n)
        pictures[n].timestamp = timed[n].timestamp;
    return pictures;
}

/// Every picture a frame of its own, with its type, and the time of the packet where it begins if it is the first;
/// `timed` when ffprobe gives no other pictures a time.
void ExpectPictures(const Frames& video, const std::vector<Packet>& pictures, const std::string& what, bool timed)
{
    // Has to stop here on a mismatch, since the loop indexes `pictures` by the count of `video`.
    // It leaves this helper only; the calling test goes on with its next check.
    ASSERT_EQ(video.size(), pictures.size()) << what;
    for (size_t n = 0; n < video.size(); ++n) {
        EXPECT_TRUE(video[n].body == pictures[n].bytes) << what << ", frame " << n;
        EXPECT_EQ(video[n].framesubtype, pictures[n].subtype) << what << ", frame " << n;
        // A negative time means that ffprobe gave none, so there is nothing to compare.
        if (timed && pictures[n].timestamp >= 0) {
            EXPECT_EQ(video[n].timestamp, pictures[n].timestamp) << what << ", frame " << n;
        }
    }
}

/// ffmpeg writes no map, as DVDs have none, and fills every pack whatever it cuts: the codecs show in the payloads, a
/// packet of sound may begin inside a frame, behind bytes that look like a header, and a packet of video may end one
/// picture and begin the next, or hold several.
TEST_P(PsRoads, StreamsWithoutAMapAreToldByTheirPayloads)
{
    const struct {
        const char* codecs;
        const char* format; ///< ffmpeg's name for the video alone.
        bool timed;         ///< ffprobe makes up no times for B pictures.
        Ints video, audio;  ///< Encode type; then sample rate and channels.
    } cases[] = {
        {"-c:v libx264 -c:a libmp3lame -ar 22050", "h264", true, {VX_ENCODE_H264}, {VX_ENCODE_MP3, 22050, 1}},
        {"-c:v mpeg2video -bf 2 -c:a mp2 -ar 48000 -b:a 384k",
         "mpeg2video",
         false,
         {VX_ENCODE_MPEG2},
         {VX_ENCODE_MP2, 48000, 1}},
    };
    for (const auto& c : cases) {
        const std::string path = Ffmpeg(kVideoInput + kAudioInput + c.codecs, "vob");
        const Frames frames = Parse(ReadFile(path));
        const Frames video = OfType(frames, VX_FRAME_VIDEO);
        const Frames audio = OfType(frames, VX_FRAME_AUDIO);
        const std::vector<Packet> pictures = PicturesOf(path, c.format);
        ExpectPictures(video, pictures, c.codecs, c.timed);
        // Feeds the same bytes once more, 1400 at a time, so that headers and packets are split
        // between calls. The file road has no such choice and is left out.
        if (!IsFile())
            ExpectPictures(OfType(ParseStream(ReadFile(path), VX_STREAM_PS, 1400), VX_FRAME_VIDEO), pictures,
                           std::string(c.codecs) + " in pieces", c.timed);
        // Compares the sound as one run of bytes, because the packets of the program stream need
        // not begin and end where the audio frames do.
        EXPECT_EQ(Concat(Bodies(audio)), Concat(AudioPackets(path))) << c.codecs;
        for (const Frame& f : video)
            EXPECT_EQ(Ints{f.encodetype}, c.video) << c.codecs;
        for (const Frame& f : audio)
            EXPECT_EQ((Ints{f.encodetype, f.samplespersec, f.channels}), c.audio) << c.codecs;
    }
}

/// A stream joined or cut inside a picture begins with slices. Those of MPEG-2 video have codes that H.264 gives its
/// slices and parameter sets, so the codec waits for a sequence header.
TEST_P(PsRoads, SlicesBeforeTheFirstSequenceHeaderTellNoCodec)
{
    // Three MPEG-2 slices with the codes 1, 7 and 8. Read as H.264 they would be a slice, a
    // sequence parameter set and a picture parameter set, so a guess from these alone would pick
    // the wrong codec for all that follows.
    const Bytes slices{0, 0, 1, 0x01, 0x0A, 0x55, 0, 0, 1, 0x07, 0x0A, 0x55, 0, 0, 1, 0x08, 0x0A, 0x55};
    Bytes stream = VideoPack(slices);
    Pieces pictures;
    for (const Packet& picture : Mpeg2Clip()) {
        stream = Concat({stream, VideoPack(picture.bytes)});
        pictures.push_back(picture.bytes);
    }
    const Frames frames = Parse(stream);
    // The slices are in no expected body: they are dropped, and neither come out alone nor get
    // joined to the first picture.
    EXPECT_TRUE(Bodies(frames) == pictures);
    EXPECT_EQ(Values(frames, &Frame::encodetype), Ints(pictures.size(), VX_ENCODE_MPEG2));
}

/// Cuts `stream` at `cuts`, which rise.
Pieces CutAt(const Bytes& stream, const std::vector<size_t>& cuts)
{
    // Gives one piece more than there are cuts: nine bytes cut at 3 and 5 become pieces of 3, 2
    // and 4. The sizes are unsigned, so a cut that falls back behind the one before would wrap to
    // a huge length.
    Pieces pieces;
    size_t from = 0;
    for (const size_t cut : cuts) {
        pieces.push_back(Slice(stream, from, cut - from));
        from = cut;
    }
    pieces.push_back(Slice(stream, from));
    return pieces;
}

/// Muxers that fill every pack cut the stream anywhere: in a start code, in a header or in the first byte of a slice.
/// A delimiter whose start code the cut splits goes with its picture; one that the packet before holds whole stays
/// there, as it would in a packet of its own.
TEST_P(PsRoads, APictureMayBeginAnywhereInAPacket)
{
    const struct {
        uint8_t type;
        std::vector<Packet> clip;
        Bytes delimiter;
        size_t codeSize; ///< Of the delimiter's start code, as the codec's writers put it.
    } codecs[] = {
        {kH264, H264Clip(), {0, 0, 0, 1, 0x09, 0xF0}, 4},
        {kH265, H265Clip(), {0, 0, 1, 0x46, 0x01, 0x50}, 3},
        {kMpeg2, Mpeg2Clip(), {}, 0},
    };
    for (const auto& c : codecs) {
        for (const bool delimited : {false, true}) {
            // MPEG-2 has no delimiter in the table, so a second round would only repeat the first.
            if (delimited && c.delimiter.empty())
                continue;
            Pieces pictures;
            Ints subtypes;
            ByteWriter stream;
            std::vector<size_t> cuts;
            // Each picture but the first gets two cuts, near its start and in its middle. Without
            // delimiters the first lies 2 to 7 bytes in. With them, pictures 1, 2 and 3 are cut 3,
            // 4 and 2 bytes into the H.264 delimiter, whose start code has 4 bytes. The `picture`
            // reference may dangle after the next emplace_back, so it must not outlive its round.
            for (size_t i = 0; i < c.clip.size(); ++i) {
                const Bytes& picture =
                    pictures.emplace_back(Concat({delimited ? c.delimiter : Bytes(), c.clip[i].bytes}));
                subtypes.push_back(c.clip[i].subtype);
                // Into the start code, beyond a zero that would make it one of four, up to behind the byte that
                // tells a first slice; or to behind the start code of the delimiter.
                if (i > 0)
                    cuts.push_back(stream.Size() + (delimited ? c.codeSize - 2 + i % 3 : 2 + i % 6));
                // Comes after the cut near the start, as CutAt needs rising cuts. The packet that
                // begins here ends a few bytes into the next picture, so it holds the end of one
                // and the start of another.
                cuts.push_back(stream.Size() + picture.size() / 2);
                stream.Append(picture);
            }
            const Frames frames = Parse(VideoPacks(c.type, CutAt(stream, cuts)));
            EXPECT_TRUE(Bodies(frames) == pictures) << int{c.type} << (delimited ? " with delimiters" : "");
            EXPECT_EQ(Values(frames, &Frame::framesubtype), subtypes) << int{c.type};
        }
    }
    const Bytes delimiter{0, 0, 0, 1, 0x09, 0xF0};
    const Bytes predicted = Concat({delimiter, kPredicted});
    // The delimiter is whole in the first packet and so stays with the IDR picture, even though it
    // announces the next one.
    EXPECT_EQ(Bodies(Parse(VideoPacks(kH264, {Concat({kIdr, delimiter}), kPredicted}))),
              (Pieces{Concat({kIdr, delimiter}), kPredicted}));
}

/// Recorders put every picture in packets of its own, and may begin each with a start code of four bytes, which H.265
/// and MPEG-2 video too keep whole with the picture there.
TEST_P(PsRoads, APacketThatBeginsAPictureBeginsItsFrame)
{
    for (const auto& [type, clip] : {std::pair(kH265, H265Clip()), std::pair(kMpeg2, Mpeg2Clip())}) {
        Pieces pictures;
        for (const Packet& picture : clip) {
            // Works on a copy: zeros at the end are taken off, as they could be read as part of
            // the start code that follows, and a start code of three bytes gets one more zero in
            // front. The loop ends at the latest at the 1 of the start code.
            Bytes bytes = picture.bytes;
            while (bytes.back() == 0)
                bytes.pop_back();
            if (bytes[2] == 1)
                bytes.insert(bytes.begin(), 0);
            pictures.push_back(bytes);
        }
        EXPECT_TRUE(Bodies(Parse(VideoPacks(type, pictures))) == pictures) << int{type};
    }
}

// Each new map changes the codec while a picture is still held, which has to come out with the
// codec it began under. The packet with flags 0 is a whole private frame by itself, and the JPEG
// picture under type 0xB1 gives no frame.
TEST_P(PsRoads, ACodecChangeEndsTheFrameInProgress)
{
    const Packet h265 = H265Clip()[0];
    const Bytes hidden = Pes(kVideoId, {1, 2}, {.flags = 0});
    const Frames frames = Parse(Concat({VideoPacks(kH264, {kIdr}), VideoPacks(kH265, {h265.bytes}), MapPack(kHikVideo),
                                        hidden, VideoPacks(0xB1, {JpegClip()[0].bytes})}));
    EXPECT_EQ(Bodies(frames), (Pieces{kIdr, h265.bytes, {1, 2}}));
    EXPECT_EQ(Values(frames, &Frame::encodetype), (Ints{VX_ENCODE_H264, VX_ENCODE_H265, VX_ENCODE_HIK_PRIVATE}));
    EXPECT_EQ(Values(frames, &Frame::framesubtype), (Ints{VX_SUBTYPE_I, VX_SUBTYPE_I, VX_SUBTYPE_I}));
}

// The second payload has a start code one byte in, behind the 9. It is joined to the key picture,
// while the third, whose start code is at the very front, begins a frame.
TEST_P(PsRoads, SvacFramesBeginOnlyAtTheFrontOfAPacket)
{
    const Bytes key{0, 0, 0, 1, 0x48, 0x80};
    const Bytes inner{9, 0, 0, 1, 0x44, 0x80};
    const Bytes predicted{0, 0, 1, 0x44, 0x80};
    EXPECT_EQ(Bodies(Parse(VideoPacks(0x80, {key, inner, predicted}))), (Pieces{Concat({key, inner}), predicted}));
}

Bytes Mpeg2Field(uint8_t codingType, uint8_t structure)
{
    ByteWriter field;
    field.BE32(0x100).U8(0).U8(codingType << 3).BE16(0xFFF8);
    return field.BE32(0x1B5).BE16(0x8FFF).U8(0xF0 | structure).U8(0x80).BE32(0x101).U8(0x55);
}

// kSps allows field pictures and gives the frame number four bits. Behind the three leading
// one-bit codes, 0xE3 0x7F then reads as frame number 1, field, top; 0xE3 0xFF as the same but
// bottom; and 0xE4 0x7F as frame number 2 and no field. kIdr is a top field with frame number 0.
TEST_P(PsRoads, FieldsPairUpAndALoneOneIsIncomplete)
{
    const struct {
        uint8_t type;
        Bytes sequence, keyTop, top, bottom, frame;
    } codecs[] = {
        {kMpeg2,
         {0, 0, 1, 0xB3, 0x0B, 0, 0x90, 0x13, 0xFF},
         Mpeg2Field(1, 1),
         Mpeg2Field(2, 1),
         Mpeg2Field(2, 2),
         Mpeg2Field(2, 3)},
        {kH264, kSps, kIdr, kPredicted, {0, 0, 1, 0x41, 0xE3, 0xFF}, {0, 0, 1, 0x41, 0xE4, 0x7F}},
    };
    // Each packet may begin with a picture, or with the last byte of the one before. Then each picture has some data
    // behind its header, as the next picture's header tells whether it is the partner of a field.
    for (const bool late : {false, true}) {
        // Takes each entry by value, because the late round lengthens its pictures and the table
        // must stay as it is.
        for (auto c : codecs) {
            if (late) {
                for (Bytes* picture : {&c.keyTop, &c.top, &c.bottom, &c.frame})
                    *picture = Concat({*picture, {0x12, 0x34}});
            }
            // Cuts at the end of each picture but the last, or one byte earlier when late. Sizes
            // of 10, 6 and 8 give cuts at 10 and 16, or at 9 and 15. `end` keeps the true ends, so
            // the byte taken off does not add up.
            const auto packs = [&](const Pieces& pictures) {
                std::vector<size_t> cuts;
                size_t end = 0;
                for (size_t n = 0; n + 1 < pictures.size(); ++n)
                    cuts.push_back((end += pictures[n].size()) - (late ? 1 : 0));
                return VideoPacks(c.type, CutAt(Concat(pictures), cuts));
            };
            const std::string what = late ? " in late packets" : "";
            const Bytes key = Concat({c.sequence, c.keyTop, c.bottom});
            const Bytes pair = Concat({c.top, c.bottom});
            // The sequence header, key top and bottom make one frame from three packets; then come
            // a pair in two packets, a pair in one, a top field alone, and a key pair in one
            // packet.
            const Frames frames = Parse(packs({c.sequence, c.keyTop, c.bottom, c.top, c.bottom, pair, c.top, key}));
            EXPECT_EQ(Bodies(Sound(frames)), (Pieces{key, pair, pair, key})) << what;
            EXPECT_EQ(Values(Sound(frames), &Frame::framesubtype), (Ints{0, 1, 1, 0})) << what;
            // The lone top field comes out on the stream road as the fourth frame, marked
            // incomplete, while the file road leaves it out. Sound() filters it away, so the
            // checks above hold for both.
            ASSERT_EQ(frames.size(), IsFile() ? 4U : 5U) << what;
            if (!IsFile()) {
                EXPECT_EQ(frames[3].valid, VX_STATUS_INCOMPLETE) << what;
                EXPECT_EQ(frames[3].markflag, 1) << what;
            }
            // The first of the two top fields has lost its partner. The second cannot complete it,
            // so it must start anew and pair with the bottom field behind it.
            EXPECT_EQ(Bodies(Sound(Parse(packs({key, c.top, c.top, c.bottom, c.top, c.bottom})))),
                      (Pieces{key, pair, pair}))
                << "a lost bottom field" << what;
            // A frame picture needs no partner, so it neither completes the lone field before it
            // nor waits for the next picture.
            EXPECT_EQ(Bodies(Sound(Parse(packs({key, c.top, c.frame, c.frame})))), (Pieces{key, c.frame, c.frame}))
                << "a lost bottom field before a frame picture" << what;
        }
    }
}

TEST_P(PsRoads, ABadLengthMarksItsOwnFrameAndCostsNoOther)
{
    for (const uint8_t highByte : {0x01, 0xFF}) {
        Bytes damaged = VideoPack(kPredicted);
        // Offset 4 of the packet is the high byte of its length. With 0x01 the packet claims 256
        // bytes too many and ends inside the next pack, which the 400 extra bytes there make long
        // enough; with 0xFF it claims 65280 too many and runs past the end of the stream.
        damaged[PackHeader().size() + 4] = highByte;
        const Bytes last = Concat({kPredicted, Bytes(400, 7)});
        const Frames frames = Parse(Concat({VideoPacks(kH264, {kIdr}), damaged, VideoPack(last)}));
        EXPECT_EQ(Bodies(frames), (Pieces{kIdr, kPredicted, last}));
        EXPECT_EQ(Values(frames, &Frame::markflag), (Ints{0, 1, 0}));
    }
}

TEST_P(PsRoads, SoundMayLookLikeAPackHeader)
{
    // The bytes of a pack header lie in the middle of the sound, so a search for start codes would
    // cut it in two. The whole run of 40014 bytes has to come out as one frame, and the next pack
    // must still be found.
    const Bytes sound = Concat({Bytes(20000, 1), PackHeader(), Bytes(20000, 2)});
    EXPECT_TRUE(Bodies(Parse(Concat({AudioPack(sound, 0), AudioPack({3}, 0)}))) == (Pieces{sound, {3}}));
}

TEST_P(PsRoads, ALargeFrameIsWholeAndAnOversizedOneIsDropped)
{
    const Bytes large = Concat({kIdr, Bytes(6 << 20, 1)});
    const Bytes oversized = Concat({kPredicted, Bytes(21 << 20, 2)});
    // The frame of 6 MiB is kept and the one of 21 MiB is dropped in full. The small picture at
    // the end shows that what follows the dropped frame is not lost with it.
    const Frames frames = Parse(Concat({MapPack(kH264), FramePackets(kVideoId, large, 1), PackHeader(),
                                        FramePackets(kVideoId, oversized, 2), VideoPack(kPredicted)}));
    EXPECT_TRUE(Bodies(frames) == (Pieces{large, kPredicted}));
}

TEST_P(PsRoads, PicturesStayWholeAcrossBlocksAndLongRunsOfSound)
{
    constexpr size_t kPiece = 60000;
    Pieces pictures;
    ByteWriter stream;
    stream.Append(MapPack(kH264));
    // Pictures of one packet and of several, with sound within them and between them, past the ends of many reads.
    for (uint8_t i = 1; i <= 12; ++i) {
        // Picture i has 23000 * i + 6 bytes. The first two fit one packet, the third with 69006
        // bytes takes two, and the twelfth with 276006 takes five. The fill byte is i itself, so
        // bytes that stray into another picture show.
        const Bytes& picture = pictures.emplace_back(Concat({i == 1 ? kIdr : kPredicted, Bytes(i * 23000, i)}));
        for (size_t pos = 0; pos < picture.size(); pos += kPiece)
            stream.Append(Concat({Pes(kVideoId, Slice(picture, pos, kPiece)), AudioPack({i}, 0)}));
    }
    // The packets of this one lie further apart than a frame may be long.
    stream.Append(Pes(kVideoId, kPredicted));
    // Lays more than kMaxFrameSize bytes of sound between the two packets of one small picture.
    // The limit is on the frame, not on the distance between its parts, so the picture must still
    // come out whole.
    for (size_t length = 0; length <= kMaxFrameSize; length += kPiece)
        stream.Append(AudioPack(Bytes(kPiece, 13), 0));
    stream.Append(Concat({Pes(kVideoId, {14}), VideoPack(kPredicted)}));
    pictures.push_back(Concat({kPredicted, {14}}));
    pictures.push_back(kPredicted);

    EXPECT_TRUE(Bodies(OfType(Parse(stream), VX_FRAME_VIDEO)) == pictures);
    if (!IsFile()) {
        EXPECT_TRUE(Bodies(OfType(ParseStream(stream, VX_STREAM_PS, 1400), VX_FRAME_VIDEO)) == pictures);
    }
}

// The three packets of the first frame have the flags 1, 3 and 2. The packet {9} without flags
// gives no frame, and neither does {5}, whose next part never comes. The orphan {4} continues a
// frame that does not exist: it comes out with its mark set and the time of the frame before. The
// frame behind the map is I, and the one without priority is B.
TEST_P(PsRoads, PrivateFramesFollowTheirFlags)
{
    const Bytes orphan = Pes(kVideoId, {4}, {.flags = 2});
    const Frames frames = Parse(Concat({PackHeader(), HikMap(kHikVideo), FramePackets(kVideoId, {1, 1, 1}, 900, 1),
                                        FramePackets(kVideoId, {2}, 1800), Pes(kVideoId, {9}),
                                        Pes(kVideoId, {3}, {.pts = 2700, .flags = 0, .priority = false}), orphan,
                                        Pes(kVideoId, {5}, {.flags = 1})}));
    EXPECT_EQ(Bodies(frames), (Pieces{{1, 1, 1}, {2}, {3}, {4}}));
    EXPECT_EQ(Values(frames, &Frame::framesubtype), (Ints{VX_SUBTYPE_I, VX_SUBTYPE_P, VX_SUBTYPE_B, VX_SUBTYPE_P}));
    EXPECT_EQ(Values(frames, &Frame::timestamp), (Ints{10, 20, 30, 30}));
    EXPECT_EQ(Values(frames, &Frame::markflag), (Ints{0, 0, 0, 1}));
}

// The map's date belongs to the first picture, 18000 ticks or 200 ms before the wrap. The second
// is 36000 ticks later, so 400 ms: from 23:59:59.700 to 00:00:00.100 of the next year. The third
// lies 9000 ticks before the first, and its date has to go back by 100 ms.
TEST_P(PsRoads, HikDatesRunBothWaysAcrossMidnightAndTheWrapOfThePts)
{
    const uint64_t start = kPtsWrap - kTicksPerSecond / 5;
    const Bytes bytes = Concat({PackHeader(), HikMap(kH264, {2023, 12, 31, 23, 59, 59, 700}), VideoPack(kIdr, start),
                                VideoPack(kPredicted, kTicksPerSecond / 5), VideoPack(kPredicted, start - 9000),
                                VideoPack(kPredicted, start + 9000)});
    const Frames frames = Parse(bytes);
    EXPECT_EQ(DatesOf(frames), (Dates{{2023, 12, 31, 23, 59, 59, 700},
                                      {2024, 1, 1, 0, 0, 0, 100},
                                      {2023, 12, 31, 23, 59, 59, 600},
                                      {2023, 12, 31, 23, 59, 59, 800}}));
    EXPECT_EQ(Values(frames, &Frame::streamtype), Ints(4, VX_STREAM_HIK_PS));
}

// The second map moves the date on by two and a half minutes, while the PTS moves by 3600 ticks,
// or 40 ms. A date counted on from the first map would therefore be visibly wrong.
TEST_P(PsRoads, EveryKeyFrameHasTheDateOfItsOwnMap)
{
    const TimeInfo later{2019, 5, 21, 3, 0, 0, 0};
    const Frames frames =
        Parse(Concat({PackHeader(), HikMap(kH264, kDate), Pes(kVideoId, kIdr, {.pts = kFirstPts}), PackHeader(),
                      HikMap(kH264, later), Pes(kVideoId, kIdr, {.pts = kFirstPts + kFrameTicks})}));
    EXPECT_EQ(DatesOf(frames), (Dates{kDate, later}));
}

// Only the seconds 0 and 2 have a map. At second 2 the map already says 8:01:00; adding the two
// seconds since the first map to this date as well would put the sound at second 2 instead of 0.
TEST_P(PsRoads, SoundBehindANewMapIsNotDatedTwice)
{
    ByteWriter bytes;
    for (int second = 0; second < 4; ++second) {
        const uint64_t pts = kFirstPts + second * kTicksPerSecond;
        const TimeInfo date = second == 0 ? TimeInfo{2024, 2, 29, 8, 0, 58, 0} : TimeInfo{2024, 2, 29, 8, 1, 0, 0};
        if (second % 2 == 0)
            bytes.Append(PackHeader()).Append(HikMap(kH264, date));
        bytes.Append(VideoPack(second % 2 == 0 ? kIdr : kPredicted, pts)).Append(AudioPack({1}, pts));
    }
    const Frames frames = Parse(bytes);
    EXPECT_EQ(DatesOf(OfType(frames, VX_FRAME_AUDIO)), DatesOf(OfType(frames, VX_FRAME_VIDEO)));
    EXPECT_EQ(Values(OfType(frames, VX_FRAME_AUDIO), &Frame::second), (Ints{58, 59, 0, 1}));
}

// The order of trust: a KXES descriptor beats the stream type, as PCM at 44100 comes out under the
// type for AAC, and the MPEG header gives 48 kHz, two channels and 256 kbit/s. The short Hik
// descriptor, of one byte, still marks the stream as Hik but leaves the sound to its stream type.
// For type 0x96 only the stream road derives G.726 from the bit rate; the file road reports 0.
TEST_P(PsRoads, AudioParametersComeFromTheBestSource)
{
    const struct {
        const char* name;
        Entry entry;
        Bytes payload;
        Ints expected;
    } cases[] = {
        {"mu-law", {0x91, kAudioId}, {1}, {VX_ENCODE_G711U, 8000, 1, 0, VX_STREAM_PS}},
        {"ADTS", {kAac, kAudioId}, AacClip()[0].bytes, {VX_ENCODE_AAC, 8000, 1, 0, VX_STREAM_PS}},
        {"MPEG", {kMpegAudio, kAudioId}, {0xFF, 0xFD, 0xC4, 0, 0}, {VX_ENCODE_MP2, 48000, 2, 256000, VX_STREAM_PS}},
        {"KXES",
         {kAac, kAudioId, KxAudioDescriptor(VX_ENCODE_PCM16, 44100, kDate)},
         {1},
         {VX_ENCODE_PCM16, 44100, 1, 0, VX_STREAM_KXPS}},
        {"Hik",
         {0x96, kAudioId, HikAudioDescriptor(8000, 24000)},
         {1},
         {IsFile() ? 0 : VX_ENCODE_G726_24, 8000, 1, 24000, VX_STREAM_HIK_PS}},
        {"short Hik", {kG711A, kAudioId, {0x43, 1, 1}}, {1}, {VX_ENCODE_G711A, 8000, 1, 0, VX_STREAM_HIK_PS}},
    };
    for (const auto& c : cases) {
        const Frames frames = Parse(Concat({PackHeader(), StreamMap({c.entry}), Pes(kAudioId, c.payload)}));
        ASSERT_EQ(frames.size(), 1U) << c.name;
        const Frame& f = frames[0];
        EXPECT_EQ((Ints{f.encodetype, f.samplespersec, f.channels, f.bitspersec, f.streamtype}), c.expected) << c.name;
    }
}

// The data of a frame include the pack headers, maps and packet headers before its payload, so
// nothing from the first pack on may be missing or doubled. The five bytes before that pack are in
// no frame.
TEST(PsStream, TheFramesDataAddUpToTheStream)
{
    const Bytes bytes = Concat({VideoPacks(kH264, {kIdr, kPredicted}), AudioPack({1}, 0), Pes(kAudioId, {2})});
    const Frames frames = Stream(Concat({Bytes(5, 9), bytes}));
    EXPECT_EQ(Concat(Field(frames, &Frame::data)), bytes);
}

// Feeds one byte per call, with 50 bytes of other data before the media header. The map later
// replaces the rate of 22050 by its own 8000, while channels and sample size stay as the media
// header gave them.
TEST(PsStream, TheMediaHeaderDescribesTheSoundHoweverItIsCut)
{
    const Bytes bytes = Concat({Bytes(50, 9), HikMediaHeader(2, 8, 22050, 1000), AudioPack({1}, 0), PackHeader(),
                                HikMap(), AudioPack({2}, 0)});
    const Frames frames = ParseStream(bytes, VX_STREAM_HIK_PS, 1);
    EXPECT_EQ(Values(frames, &Frame::channels), (Ints{2, 2}));
    EXPECT_EQ(Values(frames, &Frame::bitspersample), (Ints{8, 8}));
    EXPECT_EQ(Values(frames, &Frame::samplespersec), (Ints{22050, 8000}));
}

// 0x13 is 19, for 2019. The bits behind it are 5 (four bits), 21 (five), 2 (five), 57 (six) and 29
// (six). The next eleven read 959, but the expected value is 703: the same number without the bit
// worth 256.
TEST(PsStream, TheHikDateKeepsItsMillisecondMask)
{
    const Bytes descriptor{0x40, 10, 'H', 'K', 1, 1, 0x13, 0x5A, 0x8B, 0x97, 0x5D, 0xF8};
    const Frames frames = Stream(Concat({PackHeader(), StreamMap({}, descriptor), Pes(kAudioId, {1})}));
    EXPECT_EQ(DatesOf(frames), (Dates{{2019, 5, 21, 2, 57, 29, 703}}));
}

// The second group is an hour later in both date and PTS. Its feed gives two frames, the key
// picture and the sound with the same PTS. The predicted picture would be dated 40 ms later and is
// not among them yet.
TEST(PsStream, SoundIsDatedFromTheKeyFrameBehindAClear)
{
    const auto group = [](const TimeInfo& date, uint64_t pts) {
        return Concat({PackHeader(), HikMap(kH264, date), VideoPack(kIdr, pts),
                       VideoPack(kPredicted, pts + kFrameTicks), AudioPack({1}, pts), PackHeader()});
    };
    const TimeInfo later{2019, 5, 21, 3, 57, 29, 0};
    StreamRoad road(VX_STREAM_PS);
    road.Feed(group(kDate, kFirstPts));
    VX_ClearBuffer(road.Handle());
    EXPECT_EQ(DatesOf(road.Feed(group(later, kFirstPts + 3600 * kTicksPerSecond))), (Dates{later, later}));
}

// Each case overwrites one byte of the map. Byte 8 is the high byte of the length of the program
// descriptors, and byte 12 the first behind the tag and length of the first descriptor. The
// capture is made anew per case, so a text logged by an earlier one cannot satisfy a later check.
TEST(PsStream, ADamagedMapIsLoggedAndItsPackStillRead)
{
    const struct {
        size_t pos;
        const char* text;
    } cases[] = {{8, "Program_stream_info_length"}, {12, "Wrong compony mark"}, {30, "Wrong stream info len"}};
    for (const auto& c : cases) {
        Bytes map = HikMap();
        map[c.pos] = 0x7F;
        const LogCapture log;
        EXPECT_EQ(Bodies(Stream(Concat({PackHeader(), map, Pes(kAudioId, {1})}))), (Pieces{{1}}));
        EXPECT_TRUE(log.Contains(c.text)) << c.text;
    }
}

struct TypeCollector : IFrameCallBack {
    int OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo*) override
    {
        // The plus sign turns the field into a plain int, so what is kept is a value of its own
        // and does not depend on the frame after the call returns.
        types.push_back(+frame.frametype);
        return kOk;
    }

    Ints types;
};

TEST(PsStream, OptionsChooseWhatDecidesTheFrames)
{
    const Bytes sound = AudioPack({1}, 0);
    const Bytes bytes =
        Concat({VideoPacks(kH264, {Concat({kSps, kPredicted})}), sound, VideoPack(kIdr), VideoPack(kPredicted), sound});
    const std::pair<const char*, Ints> cases[] = {
        {"drop_frames_before_i", {kFrameVideo, kFrameAudio, kFrameVideo}},
        // The codec comes from the sequence parameter set instead of the map.
        {"auto_detect_video_encode_type", {kFrameAudio, kFrameVideo, kFrameVideo, kFrameAudio, kFrameVideo}},
    };
    for (const auto& [option, expected] : cases) {
        CPSStream stream;
        CLogicData view;
        TypeCollector sink;
        EXPECT_TRUE(stream.SetParam(option, 1));
        // This name is refused here, unlike the two under test, so the return value does tell
        // known options from unknown ones.
        EXPECT_FALSE(stream.SetParam("drop_frames_before_ps_map", 1));
        FeedAnalyzer(stream, view, bytes, sink);
        // The last picture has no successor to end it; the flush brings it out, as the final video
        // entry of both lists.
        FlushAnalyzer(stream, view, sink);
        EXPECT_EQ(sink.types, expected) << option;
    }
}

// Offers 400 chunks of at least 60000 bytes, 24 million in all, which is more than the 21 MiB
// frame that another test expects to be dropped. What is held back may reach a full frame plus two
// chunks but must not grow with the input.
TEST(PsStream, InputThatNoFrameClaimsIsBounded)
{
    for (const Bytes& chunk : {VideoPack(Bytes(60000, 1)), Pes(kVideoId, Bytes(60000, 1)), Bytes(60000, 1)}) {
        CPSStream stream;
        CLogicData view;
        TypeCollector sink;
        FeedAnalyzer(stream, view, PackHeader(), sink);
        for (int i = 0; i < 400; ++i) {
            ASSERT_EQ(FeedAnalyzer(stream, view, chunk, sink), kOk);
            ASSERT_LE(view.GetRemain().size(), kMaxFrameSize + 2 * chunk.size());
        }
    }
}

// The picture has two packets: its data take the map and headers before the first, but not the
// pack header before the second. It comes out last because nothing ends it before the end of the
// stream, and the three leading bytes belong to no frame.
TEST(PsFile, OnlyTheFirstPacketOfASpanTakesTheHeadersBeforeIt)
{
    const Bytes first = Concat({MapPack(kH264), Pes(kVideoId, kIdr)});
    const Bytes rest = Pes(kVideoId, {7});
    const Bytes small = Pes(kAudioId, {1});
    const Bytes large = Concat({PackHeader(), Pes(kAudioId, Bytes(17000, 2))});
    const Bytes last = AudioPack({3}, 0);
    const Bytes bytes = Concat({Bytes(3, 9), first, PackHeader(), rest, small, large, last});
    EXPECT_TRUE(Field(File(bytes), &Frame::data) == (Pieces{small, large, last, Concat({first, rest})}));

    const FileRoad road(bytes, VX_STREAM_PS);
    EXPECT_FALSE(road.summary);
    // This frame does not lie at the start of the file, yet its index gives the offset 0; for KXPS
    // the index has the real one.
    EXPECT_EQ(road.frames.at(1).index.fileoffset, 0);
}

// The file is grown to 5 GiB and the four packs are appended there. The slice begins 10 bytes into
// the first pack and is three packs long, so it ends 10 bytes into the fourth. Only the second and
// third lie in it in full.
TEST(PsFile, ASliceBeyond4GiBHasTheSpansThatItHoldsInFull)
{
    constexpr int64_t kFar = int64_t{5} << 30;
    Pieces sounds;
    ByteWriter packs;
    for (uint8_t i = 1; i <= 4; ++i)
        packs.Append(AudioPack(sounds.emplace_back(20000, i), 0));
    const auto packSize = static_cast<int64_t>(packs.Size() / 4);

    const TempFile file(packs, "mpg");
    std::filesystem::resize_file(file.Path(), kFar);
    Append(file.Path(), packs);
    const FileRoad road(file.Path(), FileRoad::Slice{kFar + 10, 3 * packSize});
    ASSERT_TRUE(Bodies(road.frames) == (Pieces{sounds[1], sounds[2]}));
    // The index counts from zero within the slice, so 1 is the third pack of the group and not the
    // second.
    EXPECT_TRUE(ReadByIndex(road.Handle(), 1).value_or(Frame()).body == sounds[2]);

    // Cuts the appended packs off again. The read has to fail now, since the bytes are fetched
    // from the file at the time of the call.
    std::filesystem::resize_file(file.Path(), kFar);
    EXPECT_FALSE(ReadByIndex(road.Handle(), 1));
}

TEST(PsFile, WhatIsRecordedDuringTheParseIsParsed)
{
    const Bytes pack = AudioPack({1}, 0);
    const TempFile file(Concat({pack, pack}), "mpg");
    const FileRoad road(file.Path(), VX_STREAM_PS, {}, [&](VX_HANDLE, const Frame& frame) {
        // Appends once, on the first frame. Without the condition every new frame would add
        // another, and the parse would never reach the end of the file.
        if (frame.frameseq == 1)
            Append(file.Path(), pack);
        return 0;
    });
    EXPECT_EQ(road.frames.size(), 3U);
}

// The key pack is one frame though its picture has two packets, and the pack with a map alone is a
// frame with an empty body. The second sound payload is itself a whole pack and must not be split
// off.
TEST(KxpsFile, EveryPackIsAFrameDescribedByTheMap)
{
    const Bytes key = Concat({PackHeader(), KxMap(kH264, 8), FramePackets(kVideoId, {1, 2, 3}, kFirstPts, 2)});
    const Bytes lookalike = AudioPack({9}, 0);
    const Frames frames =
        File(Concat({Bytes(7, 9), key, AudioPack(lookalike, 50 * kFirstPts), VideoPack({4}, kFirstPts + 45000),
                     AudioPack({5}, 50 * kFirstPts + 9000), VideoPack({6}, kFirstPts - 9000), PackHeader(),
                     KxMap(kH265, 12), AudioPack({7}, 50 * kFirstPts + 9000), VideoPack({8})}),
             VX_STREAM_KXPS);
    ASSERT_EQ(Bodies(frames), (Pieces{{1, 2, 3}, lookalike, {4}, {5}, {6}, {}, {7}, {8}}));
    EXPECT_EQ(std::tuple(frames[0].data, frames[0].index.fileoffset, frames[0].index.bodyoffset),
              std::tuple(key, 7, 7));

    // 45000 ticks are 500 ms, and 9000 ticks back from the first PTS give 28.900. The last picture
    // has no PTS and takes the date of the new map. Its codec stays H.264 although that map names
    // H.265.
    const Frames video = OfType(frames, VX_FRAME_VIDEO);
    EXPECT_EQ(Values(video, &Frame::framesubtype), (Ints{0, 1, 1, 1}));
    EXPECT_EQ(Values(video, &Frame::encodetype), Ints(4, VX_ENCODE_H264));
    EXPECT_EQ(Values(video, &Frame::rate), Ints(4, kClipRate));
    EXPECT_EQ(Values(video, &Frame::second), (Ints{29, 29, 28, 29}));
    EXPECT_EQ(Values(video, &Frame::millisecond), (Ints{0, 500, 900, 0}));
    const Frames audio = OfType(frames, VX_FRAME_AUDIO);
    // Sound counts from its own first PTS, which is 50 times that of the video: the first sound
    // still has the map's date, and the second is 100 ms later. The third has the same PTS as the
    // second but follows a new map, and so starts again from that map's date.
    EXPECT_EQ(DatesOf(audio), (Dates{kDate, {2019, 5, 21, 2, 57, 29, 100}, kDate}));
    EXPECT_EQ(Values(audio, &Frame::samplespersec), Ints(3, 8000));
}

TEST(KxpsFile, PacksMayStraddleBlocksAndAnOversizedOneIsDropped)
{
    // The picture of 1.5 MiB takes 27 packets in one pack. The pack of 22 MiB is dropped and the
    // next one still read. The last pack is 25 bytes long and is cut to 24, so it loses the 5 and
    // comes out with its mark set.
    const Bytes large(3 << 19, 1);
    const Bytes bytes = Concat({PackHeader(), FramePackets(kVideoId, large, 0), PackHeader(), Bytes(22 << 20, 2),
                                VideoPack({3}), Slice(VideoPack({4, 5}), 0, 24)});
    const Frames frames = File(bytes, VX_STREAM_KXPS);
    EXPECT_TRUE(Bodies(frames) == (Pieces{large, {3}, {4}}));
    EXPECT_EQ(Values(frames, &Frame::markflag), (Ints{0, 0, 1}));
}

} // namespace
} // namespace Tovra::Vexil::Testing::Ps
