/*
 * Checks how RTP packets become frames, through the VX calls and, in one test, through CRTPStream
 * directly. The packets are either streams from other packetisers, given by RtpSamples(), or built
 * by hand with Rtp() around a payload. A Receiver takes its settings before its packets, then one
 * packet a call, and carries its state from call to call, so a test that needs a fresh start makes
 * a new Receiver or calls VX_ClearBuffer. Expected bodies are put together with AnnexB(), Adts()
 * and Mp2Frame() and compared byte for byte.
 */
#include "Formats/RtpSamples.h"
#include "StreamAnalzyer/RTP/RTPStream.h"
#include "Support/Roads.h"

#include <gmock/gmock.h>

#include <cstring>

namespace Tovra::Vexil::Testing {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;

// The marker bit shares a byte with the seven-bit payload type, so both go into Rtp() as one
// number: 96 | 0x80 is 0xE0.
constexpr int kMarker = 0x80;
constexpr int kVideo = kRtpVideoType;
constexpr int kVideoEnd = kRtpVideoType | kMarker;
constexpr int kAudio = kRtpAudioType;

// An H.264 unit: the low five bits of 0x65 are 5, the type of an IDR slice.
const Bytes kIdr = {0x65, 0x88, 0x84, 0x21};
/// For 1 to 8 bytes of AAC at 24 kHz in stereo.
Bytes Adts(uint8_t size)
{
    // The length field counts the seven header bytes too and spans three bytes. Here 0x01 stands
    // for 8 and the top three bits of the next byte add size - 1, so size 5 gives 8 + 4 = 12 = 7 +
    // 5. A size of 9 would not fit into those three bits.
    return Bytes{0xFF, 0xF1, 0x58, 0x80, 0x01, static_cast<uint8_t>((size - 1) << 5 | 0x1F), 0xFC};
}

// `flags` joins version 2 in the first byte: 0x20 announces padding, 0x10 an extension, the low
// four bits count the CSRCs, and 0x40 turns the version into 3. The header has 12 bytes, and the
// source is 1 in every packet.
Bytes Rtp(int type, int sequence, uint32_t timestamp, const Bytes& payload, int flags = 0)
{
    return ByteWriter().U8(0x80 | flags).U8(type).BE16(sequence).BE32(timestamp).BE32(1).Append(payload);
}

/// A unit of five bytes whose middle fragment is lost, then a whole unit of one byte.
std::vector<Bytes> AacUnitsWithALostFragment()
{
    // The payload opens with the length of its unit headers in bits, 16 for one header. That
    // header has the size in its upper 13 bits, hence 5 << 3, and each fragment repeats the size
    // of the whole unit. The packets bring two bytes from either end; the fifth byte would have
    // come in sequence number 2.
    return {Rtp(kAudio, 1, 0, {0, 16, 0, 5 << 3, 0xA, 0xB}), Rtp(kAudio | kMarker, 3, 0, {0, 16, 0, 5 << 3, 0xD, 0xE}),
            Rtp(kAudio, 4, 1024, {0, 16, 0, 1 << 3, 0xF})};
}

/// MPEG-1 layer II at 32 kbit/s and 48 kHz, whose frames have 96 bytes.
Bytes Mp2Frame(uint8_t fill)
{
    // Four header bytes and 92 of filling make the 96, which is 144 * 32000 / 48000. Different
    // fill values let a test tell which frame came out.
    return Concat({{0xFF, 0xFD, 0x14, 0xC0}, Bytes(92, fill)});
}

/// RFC 2250's header, then `size` bytes of `frame` from `offset` on.
Bytes Mpa(const Bytes& frame, uint16_t offset, size_t size)
{
    return ByteWriter().BE16(0).BE16(offset).Append(Slice(frame, offset, size));
}

/// A frame whose middle fragment is lost, then a whole one.
std::vector<Bytes> Mp2FramesWithALostFragment()
{
    // Bytes 40 to 69 are missing, with sequence number 2. The next frame is 2160 ticks on: 1152
    // samples at 48 kHz last 24 ms, counted at 90 kHz.
    return {Rtp(kAudio, 1, 0, Mpa(Mp2Frame(1), 0, 40)), Rtp(kAudio, 3, 0, Mpa(Mp2Frame(1), 70, 26)),
            Rtp(kAudio, 4, 2160, Mpa(Mp2Frame(2), 0, 96))};
}

Bytes AnnexB(const std::vector<Bytes>& units)
{
    // Each unit gets the four-byte start code 00 00 00 01, whether it is a parameter set or a
    // slice.
    ByteWriter bytes;
    for (const Bytes& unit : units)
        bytes.BE32(1).Append(unit);
    return bytes;
}

class Receiver : public StreamRoad {
public:
    explicit Receiver(const VX_RTP_PARAM& settings) : StreamRoad(VX_STREAM_RTP) { Set(settings); }

    // May be called again between packets, as the test of a queued frame does.
    void Set(const VX_RTP_PARAM& settings) { VX_SetParam(Handle(), VX_PARAM_RTP, &settings, sizeof settings); }

    // Gathers the frames in the order in which the packets release them. It does not flush, so a
    // frame whose end has not been recognised is missing from the result.
    Frames Receive(const std::vector<Bytes>& packets)
    {
        Frames frames;
        for (const Bytes& packet : packets) {
            for (const Frame& frame : Feed(packet))
                frames.push_back(frame);
        }
        return frames;
    }
};

/// All that ffmpeg decodes from audio, without regard to its frames.
Bytes DecodedSamples(const std::string& input)
{
    // With skip_manual ffmpeg keeps the samples that a container marks for skipping. Without it
    // the source would lose samples that the bare elementary stream, which has no such marks,
    // still yields, and the two could not be compared.
    return ReadFile(Ffmpeg("-flags2 skip_manual " + input + " -f s16le", "pcm"));
}

TEST(Rtp, GivesBackWhatOtherProgramsPacketised)
{
    for (const RtpSample& sample : RtpSamples()) {
        SCOPED_TRACE(sample.name);
        const Frames frames = Receiver(sample.settings).Receive(sample.packets);
        ASSERT_FALSE(frames.empty());
        const Bytes stream = Concat(Bodies(frames));
        EXPECT_THAT(Field(frames, &Frame::streamtype), Each(VX_STREAM_RTP));
        EXPECT_THAT(Field(frames, &Frame::valid), Each(VX_STATUS_OK));
        // Frame numbers start at 1 and have no gaps, as no packet is lost here.
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].frameseq, static_cast<int>(i) + 1);

        // A sample sets a video codec or leaves it 0 for audio, and this decides which checks
        // apply.
        if (sample.settings.rtp_encode_type != 0) {
            // Decoding both sides compares the pictures themselves, so the stream may differ from
            // the source in how its units are framed.
            EXPECT_EQ(DecodedChecksums(stream, sample.format), DecodedChecksums(sample.source));
            EXPECT_THAT(Field(frames, &Frame::width), Each(kClipWidth));
            // The times of the packets are those of presentation, from the first on.
            const std::vector<Packet> pictures = VideoPackets(sample.source, Clock::kPresentation);
            // The loop below indexes both lists, so a different count has to end the test here.
            ASSERT_EQ(frames.size(), pictures.size());
            for (size_t i = 0; i < frames.size(); ++i) {
                EXPECT_EQ(frames[i].framesubtype, pictures[i].subtype);
                EXPECT_EQ(frames[i].timestamp, pictures[i].timestamp);
            }
        } else {
            EXPECT_THAT(Field(frames, &Frame::samplespersec), Each(sample.settings.rtp_audio_sample));
            EXPECT_THAT(Field(frames, &Frame::channels), Each(sample.settings.rtp_audio_channels));
            EXPECT_TRUE(std::ranges::is_sorted(Field(frames, &Frame::timestamp)));
            const TempFile file(stream);
            const Bytes decoded = DecodedSamples("-f " + sample.format + " -i '" + file.Path() + "'");
            const Bytes source = DecodedSamples("-i '" + sample.source + "'");
            // Where the last packet was held back, the decoded samples need only be the beginning
            // of the source.
            EXPECT_TRUE(decoded == (sample.lastPacketHeldBack ? Slice(source, 0, decoded.size()) : source));
            // A very short result would also pass as a beginning, so more than three quarters of
            // the source must be there.
            EXPECT_GT(decoded.size(), source.size() * 3 / 4);
            EXPECT_NEAR(frames.back().timestamp, 700, 150);
        }
    }
}

/// How many of `packets` each frame holds, in turn; 0 for a frame that is not such a run.
std::vector<size_t> PacketsPerFrame(const Frames& frames, const std::vector<Packet>& packets)
{
    std::vector<size_t> counts;
    size_t next = 0;
    for (const Frame& frame : frames) {
        Bytes run;
        size_t count = 0;
        // Packets are joined until they are at least as long as the body. A body made of packets 0
        // and 1 gives 2, and the next frame starts at packet 2. If the packets run out first, the
        // run stays too short and counts as 0.
        while (run.size() < frame.body.size() && next + count < packets.size())
            run = Concat({run, packets[next + count++].bytes});
        counts.push_back(run == frame.body ? count : 0);
        // The packets used are passed over even when they did not match.
        next += count;
    }
    return counts;
}

TEST(Rtp, GivesEachMpegAudioFrameWhole)
{
    // A packet that holds several whole frames gives them as one.
    const struct {
        // The name must be one that RtpSamples() gives, as the row's stream is looked up by it.
        std::string sample;
        // One number for each frame, in order. Eleven frames of 2 and one of 1 account for 23
        // source packets, as many as the fragmented rows deliver one by one.
        std::vector<size_t> packetsPerFrame;
    } cases[] = {
        {"Mp2", {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}},
        {"FragmentedMp2", std::vector<size_t>(23, 1)},
        {"FfmpegFragmentedMp2", std::vector<size_t>(23, 1)},
        {"FfmpegAggregatedMp2", std::vector<size_t>(7, 3)},
    };
    const std::vector<RtpSample> samples = RtpSamples();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        const RtpSample& sample = *std::ranges::find(samples, c.sample, &RtpSample::name);
        const Frames frames = Receiver(sample.settings).Receive(sample.packets);
        EXPECT_EQ(PacketsPerFrame(frames, AudioPackets(sample.source)), c.packetsPerFrame);
    }
}

TEST(Rtp, SurvivesCutAndDamagedPackets)
{
    for (const RtpSample& sample : RtpSamples()) {
        SCOPED_TRACE(sample.name);
        Receiver receiver(sample.settings);
        // The seed goes up with each packet, so lengths and noise vary from packet to packet but
        // are the same in every run.
        unsigned seed = 0;
        for (Bytes packet : sample.packets) {
            // The cut lengths run from 10 to 21 bytes, so they fall on both sides of the end of
            // the 12-byte RTP header.
            receiver.Feed(Slice(packet, 0, 10 + ++seed % 12));
            const Bytes noise = RandomBytes(4, seed);
            // Hits one of the first 18 bytes, which are the RTP header and the start of the
            // payload; the second remainder keeps the position inside a shorter packet.
            packet[noise[0] % 18 % packet.size()] = noise[1];
            // May switch on padding, the extension or CSRCs that the packet does not have. Joining
            // two random bytes with & sets each bit about one time in four, and 0x3F leaves the
            // version bits out.
            packet[0] |= noise[2] & noise[3] & 0x3F;
            receiver.Feed(packet);
        }
        VX_ClearBuffer(receiver.Handle());
        // After the clearing, the used receiver must give the same bodies as a new one. Frame
        // numbers and times are not compared.
        EXPECT_TRUE(Bodies(receiver.Receive(sample.packets)) ==
                    Bodies(Receiver(sample.settings).Receive(sample.packets)));

        // Nothing of a frame begun before the cut joins the packets after it.
        receiver.Feed(sample.packets[0]);
        VX_ClearBuffer(receiver.Handle());
        // Starting at the second packet leaves the first frame without its beginning if it spans
        // several packets. A new receiver shows what may come out then.
        const std::vector<Bytes> rest(sample.packets.begin() + 1, sample.packets.end());
        EXPECT_TRUE(Bodies(receiver.Receive(rest)) == Bodies(Receiver(sample.settings).Receive(rest)));
    }
}

TEST(Rtp, RoutesByPayloadType)
{
    const struct {
        // When both types are 96, video wins. A packet of type 0 comes out as audio in the row
        // with video type 0 and audio codec 22, but is refused in the row with types 96 and 8 and
        // audio codec 14. Video codec 26 and audio codec 34 are refused although the payload type
        // matches.
        int videoType, videoCodec, audioType, audioCodec;
        // The last two rows break the header itself: 0x40 makes the version 3, and 11 bytes are
        // one short of the fixed header.
        Bytes packet;
        int frameType; ///< 0: refused.
    } cases[] = {
        {96, 4, 8, 14, Rtp(kVideoEnd, 1, 0, kIdr), VX_FRAME_VIDEO},
        {96, 8, 96, 14, Rtp(kVideoEnd, 1, 0, kIdr), VX_FRAME_VIDEO},
        {96, 4, 8, 14, Rtp(8, 1, 0, kIdr), VX_FRAME_AUDIO},
        {0, 4, 8, 22, Rtp(kMarker, 1, 0, kIdr), VX_FRAME_AUDIO},
        {96, 4, 8, 14, Rtp(0, 1, 0, kIdr), 0},
        {96, 26, 8, 14, Rtp(kVideoEnd, 1, 0, kIdr), 0},
        {96, 4, 8, 34, Rtp(8, 1, 0, kIdr), 0},
        {96, 4, 8, 14, Rtp(kVideoEnd, 1, 0, kIdr, 0x40), 0},
        {96, 4, 8, 14, Slice(Rtp(kVideoEnd, 1, 0, kIdr), 0, 11), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        Receiver receiver({.rtp_encode_type = c.videoCodec,
                           .rtp_payload_type = c.videoType,
                           .rtp_audio_payload_type = c.audioType,
                           .rtp_audio_encode_type = c.audioCodec});
        const Frames frames = receiver.Feed(c.packet);
        // A refused packet must both report the error and give no frame.
        EXPECT_EQ(receiver.LastResult(), c.frameType ? VX_OK : VX_ERR_BAD_PARAMETER);
        EXPECT_EQ(frames.empty() ? 0 : frames[0].frametype, c.frameType);
    }
}

TEST(Rtp, ContainerSettingsLiveAndDieWithTheirContainer)
{
    CRTPStream stream;
    const auto get = [&stream](std::string_view name) {
        // GetParam returns true even when it has nothing to give and then leaves the value alone,
        // so -7 coming back means that no setting was stored.
        int64_t value = -7;
        EXPECT_TRUE(stream.GetParam(name, value));
        return value;
    };
    // No encode type has been set yet, so there is nothing to hold the frame rate and it is lost.
    stream.SetParam("rtp_frame_rate", 30);
    EXPECT_EQ(get("rtp_frame_rate"), -7);

    stream.SetParam("rtp_audio_encode_type", VX_ENCODE_AAC);
    stream.SetParam("rtp_channel_id", 3);
    EXPECT_EQ(get("rtp_channel_id"), 3);
    stream.SetParam("rtp_encode_type", VX_ENCODE_H264);
    // The channel set before the video codec does not carry over: 3 reads as 0 again.
    EXPECT_EQ(get("rtp_channel_id"), 0);

    // The low 32 bits of this value are all zero. It still has to read as 1, so the flag must be
    // tested before the value is narrowed.
    stream.SetParam("rtp_discard_flag", int64_t{1} << 32);
    // This one is narrowed: the low 32 bits are 0xFFFFFFFF, which reads as -1.
    stream.SetParam("rtp_audio_sample", 0x1FFFFFFFF);
    EXPECT_EQ(get("rtp_discard_flag"), 1);
    EXPECT_EQ(get("rtp_audio_sample"), -1);
}

TEST(Rtp, AQueuedFrameOutlivesANewEncodeType)
{
    VX_RTP_PARAM settings = RtpVideoSettings(VX_ENCODE_H264);
    settings.rtp_channel_id = 3;
    settings.rtp_frame_rate = 12;
    Receiver receiver(settings);
    Bytes packet = Rtp(kVideoEnd, 1, 0, kIdr);
    // Calls the library directly instead of Feed, so that the finished frame is still in the queue
    // when the settings change.
    ASSERT_EQ(VX_ParseData(receiver.Handle(), packet.data(), packet.size()), VX_OK);
    receiver.Set(RtpVideoSettings(VX_ENCODE_H265));

    Frames frames;
    receiver.Fetch(frames);
    ASSERT_THAT(Bodies(frames), ElementsAre(AnnexB({kIdr})));
    // The frame keeps the channel and rate that were set when it was made.
    EXPECT_EQ(frames[0].macurchannel, 3);
    EXPECT_EQ(frames[0].rate, 12);
}

TEST(Rtp, UnpacksPayloads)
{
    const Bytes sps = {0x67, 0x42};
    const Bytes slice265 = {0x26, 0x01, 0xAF, 0x11};
    // Fits the flags 0x31: one CSRC of four bytes, an extension with a four-byte header and one
    // word of data, the unit itself, and three bytes of padding whose last byte holds their count.
    // Just the four bytes of kIdr may remain.
    const Bytes extras = ByteWriter().BE32(7).BE16(0xBEDE).BE16(1).BE32(9).Append(kIdr).Append({0, 0, 3});
    const VX_RTP_PARAM h264 = RtpVideoSettings(VX_ENCODE_H264);
    const VX_RTP_PARAM aac = RtpAudioSettings(VX_ENCODE_AAC, 24000, 2);
    const VX_RTP_PARAM mp2 = RtpAudioSettings(VX_ENCODE_MP2, 48000);

    const struct {
        const char* what;
        VX_RTP_PARAM settings;
        // Sequence numbers running from 65535 to 0 check that the wrap does not count as a loss.
        // In the payloads, 28 is an H.264 fragment and 24 an aggregate, while H.265 has its type
        // one bit higher: 49 << 1 is a fragment and 50 << 1 a PACI packet.
        std::vector<Bytes> packets;
        // One entry for each frame, so several AAC units in one packet make a single body. In the
        // PCM row the first packet ends inside a sample and gives no frame by itself; the second
        // completes it, and the six bytes come out together with each pair swapped.
        std::vector<Bytes> bodies;
    } cases[] = {
        {"CSRC, extension and padding", h264, {Rtp(kVideoEnd, 1, 0, extras, 0x31)}, {AnnexB({kIdr})}},
        {"a marked parameter set waits",
         h264,
         {Rtp(kVideoEnd, 1, 0, sps), Rtp(kVideoEnd, 2, 0, kIdr)},
         {AnnexB({sps, kIdr})}},
        {"a rejected packet costs only the frame in progress",
         h264,
         {Rtp(kVideo, 1, 0, sps), Rtp(kVideoEnd, 2, 0, {0, 0}, 0x10), Rtp(kVideoEnd, 3, 0, {0x65, 2}, 0x20),
          Rtp(kVideoEnd, 4, 0, kIdr)},
         {AnnexB({kIdr})}},
        {"a fragment without its header, and an aggregate with an empty and a cut unit",
         h264,
         {Rtp(kVideo, 1, 0, {28}), Rtp(kVideoEnd, 2, 0, Concat({{24, 0, 0, 0, 4}, kIdr, {0, 9, 0x65}}))},
         {AnnexB({kIdr})}},
        {"H.265 PACI and an empty fragment",
         RtpVideoSettings(VX_ENCODE_H265),
         {Rtp(kVideo, 1, 0, {50 << 1, 1, 2, 3}), Rtp(kVideo, 2, 0, {49 << 1, 1, 0x93}), Rtp(kVideoEnd, 3, 0, slice265)},
         {AnnexB({slice265})}},
        {"AAC units, of which the last is cut",
         aac,
         {Rtp(kAudio, 1, 0, {0, 48, 0, 1 << 3, 0, 2 << 3, 0, 9 << 3, 0xA, 0xB, 0xC, 0xD})},
         {Concat({Adts(1), {0xA}, Adts(2), {0xB, 0xC}})}},
        {"an AAC unit in fragments, under one header",
         aac,
         {Rtp(kAudio, 65535, 0, {0, 16, 0, 5 << 3, 0xA, 0xB}), Rtp(kAudio, 0, 0, {0, 16, 0, 5 << 3, 0xC}),
          Rtp(kAudio | kMarker, 1, 0, {0, 16, 0, 5 << 3, 0xD, 0xE}), Rtp(kAudio, 2, 1024, {0, 16, 0, 1 << 3, 0xF})},
         {Concat({Adts(5), {0xA, 0xB, 0xC, 0xD, 0xE}}), Concat({Adts(1), {0xF}})}},
        {"a lost AAC fragment costs only its unit", aac, AacUnitsWithALostFragment(), {Concat({Adts(1), {0xF}})}},
        {"a late AAC fragment",
         aac,
         {Rtp(kAudio, 1, 0, {0, 16, 0, 5 << 3, 0xA, 0xB}), Rtp(kAudio | kMarker, 3, 0, {0, 16, 0, 5 << 3, 0xD, 0xE}),
          Rtp(kAudio, 2, 0, {0, 16, 0, 5 << 3, 0xC}), Rtp(kAudio, 4, 1024, {0, 16, 0, 1 << 3, 0xF})},
         {Concat({Adts(1), {0xF}})}},
        {"AAC fragments of another time stamp or size",
         aac,
         {Rtp(kAudio, 1, 0, {0, 16, 0, 5 << 3, 0xA, 0xB}), Rtp(kAudio, 2, 1024, {0, 16, 0, 5 << 3, 0xC, 0xD, 0xE}),
          Rtp(kAudio, 3, 1024, {0, 16, 0, 4 << 3, 0xA}), Rtp(kAudio, 4, 2048, {0, 16, 0, 1 << 3, 0xF})},
         {Concat({Adts(1), {0xF}})}},
        {"AAC too short for its headers",
         aac,
         {Rtp(kAudio, 1, 0, {0, 16, 0}), Rtp(kAudio, 2, 0, {0, 64, 0, 8, 1})},
         {}},
        {"an MPEG audio frame in fragments, after a whole one",
         mp2,
         {Rtp(kAudio, 65535, 0, Mpa(Mp2Frame(1), 0, 96)), Rtp(kAudio, 0, 2160, Mpa(Mp2Frame(2), 0, 40)),
          Rtp(kAudio, 1, 2160, Mpa(Mp2Frame(2), 40, 30)), Rtp(kAudio, 2, 2160, Mpa(Mp2Frame(2), 70, 26))},
         {Mp2Frame(1), Mp2Frame(2)}},
        {"a lost MPEG audio fragment costs only its frame", mp2, Mp2FramesWithALostFragment(), {Mp2Frame(2)}},
        {"MPEG audio fragments of another time stamp or offset, or without their first",
         mp2,
         {Rtp(kAudio, 1, 0, Mpa(Mp2Frame(1), 0, 40)), Rtp(kAudio, 2, 2160, Mpa(Mp2Frame(1), 40, 56)),
          Rtp(kAudio, 3, 2160, Mpa(Mp2Frame(2), 0, 40)), Rtp(kAudio, 4, 2160, Mpa(Mp2Frame(2), 50, 46)),
          Rtp(kAudio, 5, 2160, Mpa(Mp2Frame(2), 40, 56)), Rtp(kAudio, 6, 4320, Mpa(Mp2Frame(3), 0, 96))},
         {Mp2Frame(3)}},
        {"a PCM sample split over packets",
         RtpAudioSettings(VX_ENCODE_PCM16, 8000),
         {Rtp(kAudio, 1, 0, {1, 2, 3}), Rtp(kAudio, 2, 1, {4, 5, 6})},
         {{2, 1, 4, 3, 6, 5}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bodies(Receiver(c.settings).Receive(c.packets)), c.bodies) << c.what;
}

TEST(Rtp, DiscardsFramesThatLostAPacketWhenAsked)
{
    // The first frame jumps from sequence number 0 to 9, the second from 10 to 12, and the third
    // is whole.
    const std::vector<Bytes> packets = {Rtp(kVideo, 0, 0, kIdr), Rtp(kVideoEnd, 9, 0, kIdr),
                                        Rtp(kVideo, 10, 3600, kIdr), Rtp(kVideoEnd, 12, 3600, kIdr),
                                        Rtp(kVideoEnd, 13, 7200, kIdr)};
    VX_RTP_PARAM settings = RtpVideoSettings(VX_ENCODE_H264);
    // Without the flag, a frame with a gap is delivered like the others.
    EXPECT_THAT(Field(Receiver(settings).Receive(packets), &Frame::frameseq), ElementsAre(1, 2, 3));

    settings.rtp_discard_flag = 1;
    const Frames frames = Receiver(settings).Receive(packets);
    // The second frame is dropped but keeps its number, so the receiver of the frames can see the
    // hole. The jump from 0 does not cost the first frame.
    ASSERT_THAT(Field(frames, &Frame::frameseq), ElementsAre(1, 3));
    // A single unit shows that nothing of the dropped frame was left over. The time still counts
    // from the first packet: 7200 ticks at 90 kHz are 80 ms.
    EXPECT_EQ(frames[1].body, AnnexB({kIdr}));
    EXPECT_EQ(frames[1].timestamp, 80U);

    // An AAC unit or MPEG audio frame that lost a fragment goes, and the whole one behind the gap stays.
    VX_RTP_PARAM aac = RtpAudioSettings(VX_ENCODE_AAC, 24000, 2);
    aac.rtp_discard_flag = 1;
    EXPECT_THAT(Bodies(Receiver(aac).Receive(AacUnitsWithALostFragment())), ElementsAre(Concat({Adts(1), {0xF}})));
    VX_RTP_PARAM mp2 = RtpAudioSettings(VX_ENCODE_MP2, 48000);
    mp2.rtp_discard_flag = 1;
    EXPECT_THAT(Bodies(Receiver(mp2).Receive(Mp2FramesWithALostFragment())), ElementsAre(Mp2Frame(2)));
}

TEST(Rtp, TheRecordSetsBothContainersAndReadsBack)
{
    const VX_RTP_PARAM settings{.reserved = 0,
                                .rtp_encode_type = VX_ENCODE_H264,
                                .rtp_payload_type = kRtpVideoType,
                                .rtp_audio_sample = 8000,
                                .rtp_audio_channels = 1,
                                .rtp_channel_count = 2,
                                .rtp_channel_id = 1,
                                .rtp_discard_flag = 1,
                                .rtp_audio_payload_type = kRtpAudioType,
                                .rtp_audio_encode_type = VX_ENCODE_G711A,
                                .rtp_deinter_lace = 1,
                                .rtp_frame_rate = 12};
    Receiver receiver(settings);
    VX_RTP_PARAM read{.reserved = 5};
    unsigned size = sizeof read;
    ASSERT_EQ(VX_GetParam(receiver.Handle(), VX_PARAM_RTP, &read, &size), VX_OK);
    // Reading leaves `reserved` as the caller had it. It is set to 0 afterwards so that the whole
    // records can be compared.
    EXPECT_EQ(read.reserved, 5);
    read.reserved = 0;
    EXPECT_EQ(std::memcmp(&read, &settings, sizeof settings), 0);

    // The third audio packet follows a gap.
    const Frames frames = receiver.Receive({Rtp(kAudio, 1, 0, Bytes(160)), Rtp(kAudio, 2, 160, Bytes(160)),
                                            Rtp(kAudio, 4, 480, Bytes(160)), Rtp(kAudio, 5, 640, Bytes(160)),
                                            Rtp(kVideoEnd, 1, 0, kIdr)});
    const Frames audio = OfType(frames, VX_FRAME_AUDIO);
    // The packet after the gap is dropped because of the discard flag and takes number 3 with it.
    EXPECT_THAT(Field(audio, &Frame::frameseq), ElementsAre(1, 2, 4));
    EXPECT_THAT(Field(audio, &Frame::matotalchannels), Each(2));
    // Three audio frames and one video frame, all with the one channel that was set for both.
    EXPECT_THAT(Field(frames, &Frame::macurchannel), ElementsAre(1, 1, 1, 1));
    EXPECT_EQ(OfType(frames, VX_FRAME_VIDEO).at(0).rate, 12);
}

TEST(Rtp, NeverDeliversAnUnfinishedOrEndlessFrame)
{
    Receiver receiver(RtpVideoSettings(VX_ENCODE_H264));
    receiver.Feed(Rtp(kVideo, 1, 0, kIdr));
    // The packet had no marker, so its frame is still open, and a flush does not force it out.
    EXPECT_THAT(receiver.Flush(), IsEmpty());

    // 28 makes it a fragment, and the 5 after it has neither the start nor the end bit set, so it
    // continues a unit.
    Bytes fragment = Rtp(kVideo, 2, 0, {28, 5});
    // One MiB a packet, fed 21 times, would make a frame of about 21 MiB.
    fragment.resize(1 << 20);
    for (int i = 0; i < 21; ++i)
        receiver.Feed(fragment);
    // 0x45 has the end bit 0x40 and the packet is marked, yet the oversized frame must not appear.
    // The next whole frame must come out as usual.
    EXPECT_THAT(Bodies(receiver.Receive({Rtp(kVideoEnd, 3, 0, {28, 0x45, 1}), Rtp(kVideoEnd, 4, 0, kIdr)})),
                ElementsAre(AnnexB({kIdr})));
}

TEST(Rtp, TurnsTicksIntoMilliseconds)
{
    const VX_RTP_PARAM h264 = RtpVideoSettings(VX_ENCODE_H264);
    const VX_RTP_PARAM g711 = RtpAudioSettings(VX_ENCODE_G711A, 8000);
    const struct {
        const char* what;
        VX_RTP_PARAM settings;
        std::vector<int> sequences;
        std::vector<uint32_t> ticks;
        // Each step is cut to whole milliseconds before it is added: 3003 ticks at 90 kHz are 33.4
        // ms, so three steps give 99, not 100. Audio may count at 90 kHz as well: 160 bytes of
        // G.711 last 20 ms at 8 kHz, and a step of 1800 ticks is 20 ms at 90 kHz. The loss of ten
        // packets with 1760 ticks must still be read at 8 kHz, as 11 * 20 = 220 ms.
        std::vector<uint32_t> times;
    } cases[] = {
        {"whole milliseconds add up", h264, {1, 2, 3, 4}, {0, 3003, 6006, 9009}, {0, 33, 66, 99}},
        {"the wrap, and a B frame back over it", h264, {1, 2, 3}, {-3600U, 3600, -900U}, {0, 80, 30}},
        {"the sample clock", g711, {1, 2, 3}, {0, 160, 320}, {0, 20, 40}},
        {"the video clock, also over a loss", g711, {1, 2, 4}, {0, 1800, 5400}, {0, 20, 60}},
        {"the video clock in stereo", RtpAudioSettings(VX_ENCODE_G711A, 8000, 2), {1, 2}, {0, 900}, {0, 10}},
        {"a loss that looks like the video clock", g711, {1, 12, 14}, {0, 1760, 2080}, {0, 220, 260}},
        {"a pause", g711, {1, 2, 3}, {0, 8000, 8160}, {0, 1000, 1020}},
        {"a late packet", g711, {1, 3, 2, 4}, {0, 320, 160, 480}, {0, 40, 20, 60}},
        {"a codec without a duration", RtpAudioSettings(VX_ENCODE_G729, 8000), {1, 2}, {0, 160}, {0, 20}},
        {"no sample rate", RtpAudioSettings(VX_ENCODE_G711A, 0), {1, 2}, {0, 160}, {0, 0}},
    };
    for (const auto& c : cases) {
        const bool video = c.settings.rtp_encode_type != 0;
        // Every video packet is marked and every audio packet holds 160 bytes, so each packet
        // gives one frame and the times line up with the ticks.
        std::vector<Bytes> packets;
        for (size_t i = 0; i < c.ticks.size(); ++i)
            packets.push_back(Rtp(video ? kVideoEnd : kAudio, c.sequences[i], c.ticks[i], video ? kIdr : Bytes(160)));
        EXPECT_EQ(Field(Receiver(c.settings).Receive(packets), &Frame::timestamp), c.times) << c.what;
    }
}

} // namespace
} // namespace Tovra::Vexil::Testing
