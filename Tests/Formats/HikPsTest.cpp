// The frame-by-frame roads of the Hik program stream, which only other containers drive.

#include "Formats/PsSamples.h"
#include "StreamAnalzyer/MPEG-2/HikPsStream.h"

#include <gtest/gtest.h>

namespace Tovra::Vexil::Testing::Ps {
namespace {

// A frame reduced to what the tests compare. The body is a copy, so it can be compared after the
// callback has returned.
struct Seen {
    int type;
    int subtype;
    int sequence;
    Bytes body;

    bool operator==(const Seen&) const = default;
};

using SeenFrames = std::vector<Seen>;

// Receives frames from both sides under test: from CHikPsStream through OnFrame, and from the bare
// demultiplexer through OnDemuxFrame, which passes them on to OnFrame. A test therefore finds them
// in m_seen whichever side it drives.
class HikPsFrames : public testing::Test, public IFrameCallBack, public CMPEG2PSDemux::ISink {
protected:
    // Hands over each element as one frame of an outer container and returns what came out.
    // ParseFrame has to report success even for damaged data.
    SeenFrames Parse(const std::vector<Bytes>& outerFrames)
    {
        for (const Bytes& bytes : outerFrames) {
            FrameInfo outer{};
            outer.SetData(bytes);
            EXPECT_EQ(m_stream.ParseFrame(outer, *this), kOk);
        }
        // Empties m_seen, so the next call returns its own frames only.
        return std::exchange(m_seen, {});
    }

    int OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo*) override
    {
        m_seen.push_back(
            {frame.frametype, frame.framesubtype, frame.frameseq, {frame.Body().begin(), frame.Body().end()}});
        // Keeps the fields that Seen leaves out, such as date, rate and markflag. Tests read no
        // body from it.
        m_last = frame;
        return kOk;
    }

    void OnDemuxFrame(FrameInfo& frame, CByteBuffer& payload) override
    {
        frame.SetBody(payload.Bytes());
        OnFrame(frame, nullptr);
    }

    // Lives as long as the test, so the map, the numbering and the dates carry over from one Parse
    // call to the next.
    CHikPsStream m_stream;
    SeenFrames m_seen;
    FrameInfo m_last{};
};

// A picture of a single byte, which then identifies it in the results.
Bytes Picture(int subtype, uint8_t content, uint64_t pts = kFirstPts)
{
    return HikVideoPack({{content}, subtype}, pts);
}

TEST_F(HikPsFrames, TakeTheirKindFromThePackAndTheirParametersFromTheMap)
{
    EXPECT_EQ(Parse({Picture(kSubtypeP, 9), Picture(kSubtypeI, 1), Picture(kSubtypeP, 2, kFirstPts + 32 * 90000)}),
              (SeenFrames{{kFrameVideo, kSubtypeI, 1, {1}}, {kFrameVideo, kSubtypeP, 2, {2}}}));
    EXPECT_EQ(m_last.Date(), (TimeInfo{2019, 5, 21, 2, 58, 1, 0}));
    EXPECT_EQ(std::tuple(+m_last.encodetype, +m_last.width, +m_last.rate, +m_last.timestamp, +m_last.streamtype),
              std::tuple(kEncodeH264, kClipWidth, 25, 33000U, kStreamHikPS));

    Parse({Picture(kSubtypeP, 3, kFirstPts + 31 * 90000)});
    EXPECT_EQ(m_last.Date(), (TimeInfo{2019, 5, 21, 2, 58, 0, 0})) << "a step back";

    // Audio has a count of its own and starts at 1 after the pictures.
    EXPECT_EQ(Parse({AudioPack({4}, kFirstPts)}), (SeenFrames{{kFrameAudio, 0, 1, {4}}}));
    EXPECT_EQ(std::tuple(+m_last.encodetype, +m_last.samplespersec, +m_last.bitspersample, +m_last.bitspersec),
              std::tuple(kEncodeG711A, 8000, 8, 64000));
}

TEST_F(HikPsFrames, TakeTheRateFromH264WhenTheMapHasNone)
{
    // The descriptor in the map below gives no rate, so 12 must be read from the H.264 data that
    // ffmpeg encodes at that rate.
    const Bytes source = ReadFile(Ffmpeg(kVideoInput + " -r 12 -frames:v 1 -c:v libx264", "h264"));
    Parse({Concat({PackHeader(), StreamMap({{kH264, kVideoId, {0x42, 2, 1, 1}}}), Pes(kVideoId, source)})});
    EXPECT_EQ(+m_last.rate, 12);
}

TEST_F(HikPsFrames, AllowAsManyBFramesAsTheMapAnnounces)
{
    const Bytes map = StreamMap({{kH264, kVideoId, HikVideoDescriptor(16, 16, kFrameTicks, 2)}});
    const Bytes b = Concat({PackHeader(), Pes(kVideoId, {3}, {.priority = false})});
    const SeenFrames seen =
        Parse({Concat({PackHeader(), map, Pes(kVideoId, {1})}), b, Picture(kSubtypeP, 2), b, AudioPack({4}, 0), b, b});
    EXPECT_EQ(seen, (SeenFrames{{kFrameVideo, kSubtypeI, 1, {1}},
                                {kFrameVideo, kSubtypeP, 2, {2}},
                                {kFrameVideo, kSubtypeB, 3, {3}},
                                {kFrameAudio, 0, 1, {4}},
                                {kFrameVideo, kSubtypeB, 4, {3}}}));
}

TEST_F(HikPsFrames, KeepDamageToTheirOwnCall)
{
    // The second packet breaks off after 20 bytes. Its data is left out of the body, and markflag
    // tells of the loss.
    const Bytes cut = Concat({Picture(kSubtypeI, 1), Slice(Pes(kVideoId, Bytes(40, 7)), 0, 20)});
    EXPECT_EQ(Parse({cut}), (SeenFrames{{kFrameVideo, kSubtypeI, 1, {1}}}));
    EXPECT_EQ(+m_last.markflag, 1);

    Bytes mpeg1 = Picture(kSubtypeP, 8);
    // The byte after the pack start code begins with bits 0010 in MPEG-1 and 01 in MPEG-2. Of the
    // three packs in this call only the last gives a picture, and its markflag is 0 again.
    mpeg1[4] = 0x21;
    EXPECT_EQ(Parse({Concat({Picture(kSubtypeP, 9), mpeg1, Picture(kSubtypeP, 2)})}),
              (SeenFrames{{kFrameVideo, kSubtypeP, 2, {2}}}));
    EXPECT_EQ(+m_last.markflag, 0);

    const Bytes whole = Picture(kSubtypeI, 1);
    // Each byte in turn gets three values, and the damaged picture is also passed in cut off right
    // after that byte. What these calls return is not compared; what counts is that the next whole
    // picture comes out intact and alone.
    for (size_t pos = 0; pos < whole.size(); ++pos) {
        for (const uint8_t value : {0, 3, 0xFF}) {
            Bytes damaged = whole;
            damaged[pos] = value;
            Parse({damaged, Slice(damaged, 0, pos + 1)});
            const SeenFrames seen = Parse({whole});
            ASSERT_TRUE(seen.size() == 1 && seen[0].body == Bytes{1}) << pos;
        }
    }
}

TEST_F(HikPsFrames, MayBeLarge)
{
    // A packet's length field has 16 bits, so 3 MiB has to be joined from 49 packets or more.
    const Packet picture{Bytes(3 << 20, 5), kSubtypeI};
    EXPECT_TRUE(Parse({HikVideoPack(picture, kFirstPts)}) == (SeenFrames{{kFrameVideo, kSubtypeI, 1, picture.bytes}}));
}

TEST_F(HikPsFrames, InStreamModeSlicesOfOneTimeStampJoin)
{
    // Slices {1, 2, 3} and {4} share a time stamp and become one picture. The nine stray bytes
    // must not end up in a frame. The picture in the pack with a map is expected as I, the one
    // without as P.
    const Bytes bytes =
        Concat({PackHeader(0x107), HikMap(), FramePackets(kVideoId, {1, 2, 3}, kFirstPts, 2),
                FramePackets(kVideoId, {4}, kFirstPts), AudioPack({5}, kFirstPts), Pes(kPrivateId, {6}), Bytes(9, 0xEE),
                PackHeader(0x108), FramePackets(kVideoId, {7}, kFirstPts + kFrameTicks), AudioPack({8}, kFirstPts)});
    CMPEG2PSDemux demux(*this);
    // One byte per call, so the demultiplexer must itself collect headers and payloads that are
    // spread over many calls.
    for (const uint8_t& byte : bytes)
        ASSERT_EQ(demux.InputData(CMPEG2PSDemux::Mode::Stream, {&byte, 1}), kOk);
    // Pictures take the number given to their pack header, 0x107 and 0x108, while audio and
    // private data have -1. The last audio frame comes out although nothing follows it.
    EXPECT_EQ(m_seen, (SeenFrames{{kFrameVideo, kSubtypeI, 0x107, {1, 2, 3, 4}},
                                  {kFrameAudio, 0, -1, {5}},
                                  {kFrameData, 0, -1, {6}},
                                  {kFrameVideo, kSubtypeP, 0x108, {7}},
                                  {kFrameAudio, 0, -1, {8}}}));
}

} // namespace
} // namespace Tovra::Vexil::Testing::Ps
