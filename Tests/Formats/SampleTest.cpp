// What holds for every format, checked for every row of the sample table.

#include "Support/Samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

namespace Tovra::Vexil::Testing {
namespace {

using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;

// Compares what both lists have in common before their lengths, so a failure names the first frame
// that differs rather than just the counts.
AssertionResult SameFrames(const Frames& actual, const Frames& expected)
{
    for (size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        const Frame& a = actual[i];
        const Frame& b = expected[i];
        // The cast to the base record limits the byte comparison to VX_FRAME_INFO. It covers every
        // field, also ones added later; what Frame holds beside the record is compared below.
        const auto* record = reinterpret_cast<const uint8_t*>(static_cast<const VX_FRAME_INFO*>(&a));
        const auto* other = reinterpret_cast<const uint8_t*>(static_cast<const VX_FRAME_INFO*>(&b));
        if (const size_t at = std::mismatch(record, record + sizeof(VX_FRAME_INFO), other).first - record;
            at != sizeof(VX_FRAME_INFO))
            return AssertionFailure() << "frame " << i << " differs at byte " << at << " of VX_FRAME_INFO";
        if (a.body != b.body || a.data != b.data)
            return AssertionFailure() << "frame " << i << " has other " << (a.body != b.body ? "body" : "data")
                                      << " bytes";
        if (a.aux != b.aux || a.signature != b.signature || a.tagB0 != b.tagB0 || a.tagB1 != b.tagB1)
            return AssertionFailure() << "frame " << i << " has other side data";
    }
    if (actual.size() != expected.size())
        return AssertionFailure() << actual.size() << " frames instead of " << expected.size();
    return AssertionSuccess();
}

// Looser than SameFrames: only the body and the nine fields listed below have to agree. It serves
// for frames read back by index.
AssertionResult SamePayload(const std::optional<Frame>& actual, const Frame& expected)
{
    if (!actual)
        return AssertionFailure() << "no frame";
    if (actual->body != expected.body)
        return AssertionFailure() << "another body: " << actual->body.size() << " bytes, not " << expected.body.size();
    const auto fields = [](const Frame& frame) {
        return std::tuple(frame.frametype, frame.framesubtype, frame.encodetype, frame.valid, frame.timestamp,
                          frame.frameseq, frame.width, frame.height, frame.macurchannel);
    };
    if (fields(*actual) != fields(expected))
        return AssertionFailure() << testing::PrintToString(fields(*actual)) << " instead of "
                                  << testing::PrintToString(fields(expected));
    return AssertionSuccess();
}

// Checks frames against what the sample table knows of a track. Without a packet list, the number
// of frames and their bodies, times and numbers go unchecked.
void ExpectTrack(const Frames& frames, const Track& track)
{
    // The loop indexes the packets by frame, so the counts must agree before it starts.
    if (!track.packets.empty()) {
        ASSERT_EQ(frames.size(), track.packets.size());
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& frame = frames[i];
        SCOPED_TRACE("frame " + std::to_string(i) + " of type " + std::to_string(frame.frametype));
        // A negative expectation means that the value is not known and anything passes.
        const auto matches = [](int64_t actual, int64_t expected) { return expected < 0 || actual == expected; };
        ASSERT_PRED2(matches, frame.encodetype, track.encodeType);
        ASSERT_PRED2(matches, frame.width, track.width);
        ASSERT_PRED2(matches, frame.height, track.height);
        ASSERT_PRED2(matches, frame.valid, track.status);
        ASSERT_PRED2(matches, frame.rate, track.rate);
        ASSERT_PRED2(matches, frame.samplespersec, track.sampleRate);
        ASSERT_PRED2(matches, frame.channels, track.channels);
        if (!track.packets.empty()) {
            const Packet& packet = track.packets[i];
            if (!packet.bytes.empty()) {
                // Sizes are compared first for a short message; the bytes then go through
                // ASSERT_TRUE, which does not print them.
                ASSERT_EQ(frame.body.size(), packet.bytes.size());
                ASSERT_TRUE(frame.body == packet.bytes);
            }
            ASSERT_PRED2(matches, frame.framesubtype, packet.subtype);
            ASSERT_PRED2(matches, frame.timestamp, packet.timestamp);
            ASSERT_PRED2(matches, frame.frameseq, packet.sequence);
            if (packet.date) {
                ASSERT_EQ(frame.Date(), *packet.date);
            }
        }
    }
}

/// A stream is told apart by its frame type and `macurchannel`.
using StreamKey = std::pair<int, int>;

StreamKey KeyOf(const Frame& frame)
{
    return {frame.frametype, frame.macurchannel};
}

Frames OfStream(Frames frames, StreamKey stream)
{
    std::erase_if(frames, [stream](const Frame& frame) { return KeyOf(frame) != stream; });
    return frames;
}

/// A cut costs frames but invents none. Where only the next frame ends a frame, the last one of a stream comes out cut.
void ExpectLeadingFrames(const Frames& actual, const Frames& all)
{
    // Streams are collected from both lists. One that appears just in the cut result then has
    // nothing to be compared with and fails the count below.
    std::set<StreamKey> streams;
    for (const Frames* frames : {&actual, &all}) {
        for (const int type : {VX_FRAME_VIDEO, VX_FRAME_AUDIO})
            std::ranges::transform(OfType(*frames, type), std::inserter(streams, streams.end()), KeyOf);
    }
    for (const StreamKey& stream : streams) {
        // Each stream is compared by itself, since a cut may end them at different frames.
        const auto bodies = Bodies(OfStream(Sound(actual), stream));
        const auto expected = Bodies(OfStream(Sound(all), stream));
        ASSERT_LE(bodies.size(), expected.size());
        // The last body is left out because it may be cut: of five bodies, four are compared.
        // Writing i + 1 on the left also keeps an empty list from wrapping below zero.
        for (size_t i = 0; i + 1 < bodies.size(); ++i)
            ASSERT_TRUE(bodies[i] == expected[i])
                << "frame " << i << " of type " << stream.first << ", channel " << stream.second;
    }
}

// Counts the frames of `all` whose body turns up anywhere in `actual`. Order does not matter, and
// equal bodies in `all` each count even if `actual` has that body once.
size_t CountSurvivors(const Frames& actual, const Frames& all)
{
    const auto bodies = Bodies(actual);
    return std::ranges::count_if(all, [&](const Frame& frame) { return std::ranges::count(bodies, frame.body) != 0; });
}

// Holds one row of the table and the content made from it. GoogleTest builds a new fixture for
// each test, so make() runs again for every test of a row.
class SampleTest : public testing::TestWithParam<Sample> {
protected:
    void ExpectContent(const Frames& frames) const
    {
        // ExpectTrack accepts an empty list when a track has no packets listed, so a parse without
        // any frames has to fail here.
        ASSERT_FALSE(frames.empty());
        ExpectTrack(OfType(frames, VX_FRAME_VIDEO), m_content.video);
        if (m_content.moreAudio.empty()) {
            ExpectTrack(OfType(frames, VX_FRAME_AUDIO), m_content.audio);
        } else {
            size_t audioFrames = 0;
            // Channel 0 is `audio` and channel n is moreAudio[n - 1], so two further tracks mean
            // channels 0 to 2.
            for (size_t number = 0; number <= m_content.moreAudio.size(); ++number) {
                SCOPED_TRACE("audio stream " + std::to_string(number));
                const Frames own = OfStream(frames, {VX_FRAME_AUDIO, static_cast<int>(number)});
                ExpectTrack(own, number == 0 ? m_content.audio : m_content.moreAudio[number - 1]);
                audioFrames += own.size();
            }
            // Catches audio frames on a channel that no track describes; the loop above would not
            // see them.
            EXPECT_EQ(audioFrames, OfType(frames, VX_FRAME_AUDIO).size());
        }
        if (m_sample.check)
            m_sample.check(frames);
    }

    // Cuts near the start fall into headers, the others into the middle and just before the end.
    // For 1000 bytes the later ones are 142, 333, 500, 800, 991 and 999. A sample needs at least 9
    // bytes, or size - 9 wraps around.
    std::vector<size_t> Cuts() const
    {
        const size_t size = m_bytes.size();
        return {0, 1, 7, 30, 101, size / 7, size / 3, size / 2, size * 4 / 5, size - 9, size - 1};
    }

    /// The sample with some bytes overwritten by values that make lengths and counts extreme.
    Bytes Damaged(unsigned seed) const
    {
        // The damage follows from the seed, so a failing seed can be tried again with the same
        // build.
        std::mt19937 random(seed);
        Bytes bytes = m_bytes;
        for (int i = 0; i < 24; ++i) {
            // The first hit lands in the first 512 bytes, where a format is likely to have its
            // header; the others land anywhere.
            const size_t pos = random() % (i == 0 ? std::min<size_t>(bytes.size(), 512) : bytes.size());
            const uint8_t values[] = {0, 0xFF, 0x7F, static_cast<uint8_t>(random())};
            // Overwrites one to four bytes with a single value, fewer where the end of the sample
            // is nearer.
            std::fill_n(&bytes[pos], std::min<size_t>(1 + random() % 4, bytes.size() - pos), values[random() % 4]);
        }
        return bytes;
    }

    // The order of these members matters, as they are initialised from top to bottom: make() needs
    // the row, and m_bytes refers into m_content.
    const Sample& m_sample = GetParam();
    const Content m_content = m_sample.make();
    const Bytes& m_bytes = m_content.bytes;
    // Rows marked as detected are opened with an unknown type, so the library has to find the type
    // from the bytes.
    const int m_typeToGive = m_sample.detected ? VX_STREAM_UNKNOWN : m_sample.streamType;
};

class StreamSample : public SampleTest {
protected:
    // Opens with the type stated, even for rows whose type can be detected.
    StreamRoad Open() const { return StreamRoad(m_sample.streamType, m_sample.configure); }
};

class FileSample : public SampleTest {
protected:
    FileRoad Parse(const Bytes& bytes, FileRoad::OnFrame onFrame = {}) const
    {
        return FileRoad(bytes, m_sample.streamType, m_sample.configure, std::move(onFrame));
    }
};

TEST_P(StreamSample, GivesItsFramesWhateverTheChunking)
{
    // One parse with the type given sets the standard that every chunk size has to match.
    const Frames whole = Open().Parse(m_bytes);
    ExpectContent(whole);
    // Chunks of one byte split every header and start code, while kWhole gives everything at once.
    for (const size_t chunkSize : {size_t{1}, size_t{3}, size_t{47}, size_t{1400}, size_t{5000}, kWhole}) {
        SCOPED_TRACE("chunks of " + std::to_string(chunkSize));
        StreamRoad road(m_typeToGive, m_sample.configure);
        EXPECT_TRUE(SameFrames(road.Parse(m_bytes, chunkSize), whole));
        EXPECT_EQ(road.StreamType(), m_sample.streamType);
        EXPECT_EQ(road.LastResult(), VX_OK);
        // The parse has already flushed, so nothing may be left to come out twice.
        EXPECT_EQ(road.Flush().size(), 0U) << "a second flush";
    }
}

TEST_P(StreamSample, AFlushLeavesQueuedFramesIntact)
{
    // With 0 the whole sample is queued by one call; with half, the parser already has a state and
    // the first frames have been fetched.
    for (const size_t split : {size_t{0}, m_bytes.size() / 2}) {
        StreamRoad road = Open();
        Frames frames = road.Feed(Slice(m_bytes, 0, split));
        const Bytes rest = Slice(m_bytes, split);
        // The library is called directly so that its frames are still queued when the flush adds
        // more. Only then are they fetched.
        EXPECT_EQ(VX_ParseData(road.Handle(), rest.data(), static_cast<int>(rest.size())), VX_OK);
        EXPECT_EQ(VX_FlushBuffer(road.Handle()), VX_OK);
        road.Fetch(frames);
        EXPECT_TRUE(SameFrames(frames, Open().Parse(m_bytes)));
    }
}

TEST_P(StreamSample, ClearingIsACleanCut)
{
    const Frames whole = Open().Parse(m_bytes);
    for (const size_t cut : Cuts()) {
        SCOPED_TRACE("cleared after " + std::to_string(cut) + " bytes");
        StreamRoad road = Open();
        road.Feed(Slice(m_bytes, 0, cut), 1000);
        VX_ClearBuffer(road.Handle());
        // Whatever was begun before the clearing must be gone, even for a flush.
        EXPECT_EQ(road.Flush().size(), 0U);
        // The same road then parses the sample from its start. Only bodies are compared, video and
        // audio apart.
        const Frames frames = road.Parse(m_bytes, 1000);
        for (const int type : {VX_FRAME_VIDEO, VX_FRAME_AUDIO})
            EXPECT_TRUE(Bodies(OfType(Sound(frames), type)) == Bodies(OfType(Sound(whole), type))) << "type " << type;
    }
}

TEST_P(StreamSample, ACutOffStreamGivesItsLeadingFrames)
{
    const Frames whole = Open().Parse(m_bytes);
    for (const size_t cut : Cuts()) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        ExpectLeadingFrames(Open().Parse(Slice(m_bytes, 0, cut), 1400), whole);
    }
}

TEST_P(StreamSample, DamageStaysLocal)
{
    const Frames whole = Open().Parse(m_bytes);
    Bytes bytes = m_bytes;
    // Overwrites 24 bytes a third of the way in. At least half of the frames must still come out
    // with their exact bodies.
    std::ranges::copy(RandomBytes(24), &bytes[bytes.size() / 3]);
    EXPECT_GE(CountSurvivors(Open().Parse(bytes, 1400), whole), whole.size() / 2);

    // The results are not looked at here: the parser just has to get through the damage, in chunks
    // of 50 to 3850 bytes.
    for (unsigned seed = 0; seed < 20; ++seed)
        Open().Parse(Damaged(seed), 50 + seed * 200);
}

TEST_P(FileSample, GivesItsFramesAndReadsThemBackByIndex)
{
    const FileRoad road(m_bytes, m_typeToGive, m_sample.configure);
    ASSERT_EQ(road.result, VX_OK);
    EXPECT_EQ(road.StreamType(), m_sample.streamType);
    ExpectContent(road.frames);
    // The reported progress may stand still but not go back.
    EXPECT_TRUE(std::ranges::is_sorted(road.progress));

    int count = 0;
    EXPECT_EQ(VX_GetIndexCount(road.Handle(), VX_MASK_ALL, &count), VX_OK);
    ASSERT_EQ(count, std::ssize(road.frames));
    // Reading from the last frame to the first shows that access by index does not depend on the
    // order of the parse.
    for (auto frame = road.frames.rbegin(); frame != road.frames.rend(); ++frame)
        ASSERT_TRUE(SamePayload(ReadByIndex(road.Handle(), frame->index.fileindex), *frame)) << frame->index.fileindex;
    // Indexes start at 0, so `count` is the first one past the end and must give no frame.
    EXPECT_FALSE(ReadByIndex(road.Handle(), count));
}

TEST_P(FileSample, ReadsOnTheWorkerThreadDoNotDisturbTheParse)
{
    // Reads from inside the callback, while the parse is still under way: first the frame just
    // delivered, then one from halfway back, such as entry 4 at entry 9.
    const FileRoad road = Parse(m_bytes, [](VX_HANDLE handle, const Frame& frame) {
        EXPECT_TRUE(SamePayload(ReadByIndex(handle, frame.index.fileindex), frame)) << frame.index.fileindex;
        EXPECT_TRUE(ReadByIndex(handle, frame.index.fileindex / 2));
        return 0;
    });
    // A second parse without any reads shows whether they moved or changed something.
    EXPECT_TRUE(SameFrames(road.frames, Parse(m_bytes).frames));
}

TEST_P(FileSample, ACutOffFileGivesItsLeadingFrames)
{
    const Frames whole = Parse(m_bytes).frames;
    for (const size_t cut : Cuts()) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        ExpectLeadingFrames(Parse(Slice(m_bytes, 0, cut)).frames, whole);
    }
}

TEST_P(FileSample, ADamagedFileReadsBackAsItWasDelivered)
{
    // Damage may cost any number of frames, but one that is delivered must read back by index with
    // the same content. Frames without a body are passed over.
    for (unsigned seed = 0; seed < 20; ++seed) {
        const FileRoad road = Parse(Damaged(seed));
        for (const Frame& frame : Sound(road.frames)) {
            if (!frame.body.empty()) {
                ASSERT_TRUE(SamePayload(ReadByIndex(road.Handle(), frame.index.fileindex), frame))
                    << "seed " << seed << ", entry " << frame.index.fileindex;
            }
        }
    }
}

// GoogleTest uses this as the last part of the test's name, so rows need unique names of letters,
// digits and underscores.
std::string NameOf(const testing::TestParamInfo<Sample>& row)
{
    return row.param.name;
}

// Each suite takes the rows for its own road, so a new row in the table gets all of that suite's
// tests without a change here.
INSTANTIATE_TEST_SUITE_P(, StreamSample, testing::ValuesIn(SamplesOf(kStreamRoad)), NameOf);
INSTANTIATE_TEST_SUITE_P(, FileSample, testing::ValuesIn(SamplesOf(kFileRoad)), NameOf);

} // namespace
} // namespace Tovra::Vexil::Testing
