/*
 * Keeps one table of samples for the whole process, which SampleRows objects fill as they are
 * constructed, and builds the tracks that samples are compared with. The Track setters change the
 * track in place and return it for chaining, while the packet helpers return a new list.
 */
#include "Support/Samples.h"

namespace Tovra::Vexil::Testing {
namespace {

std::vector<Sample>& Table()
{
    // Created on first use, so rows can be added from namespace-scope objects of other source
    // files, whichever is initialised first.
    static std::vector<Sample> table;
    return table;
}

} // namespace

SampleRows::SampleRows(std::initializer_list<Sample> rows)
{
    Table().insert(Table().end(), rows);
}

const std::vector<Sample>& AllSamples()
{
    return Table();
}

std::vector<Sample> SamplesOf(Roads road)
{
    std::vector<Sample> samples = AllSamples();
    // The roads are bit flags: for kStreamRoad, a kBothRoads sample stays (3 & 1 = 1) and a
    // kFileRoad one goes (2 & 1 = 0).
    std::erase_if(samples, [road](const Sample& sample) { return (sample.roads & road) == 0; });
    return samples;
}

Track& Track::Timed(int64_t first, int64_t step)
{
    for (size_t i = 0; i < packets.size(); ++i)
        packets[i].timestamp = first + static_cast<int64_t>(i) * step;
    return *this;
}

Track& Track::Numbered(int first, int step)
{
    for (size_t i = 0; i < packets.size(); ++i)
        packets[i].sequence = first + static_cast<int>(i) * step;
    return *this;
}

Track& Track::Shifted(int64_t milliseconds)
{
    // A negative time means "not compared", so it is not shifted into a real one.
    for (Packet& packet : packets)
        packet.timestamp += packet.timestamp >= 0 ? milliseconds : 0;
    return *this;
}

Track& Track::Dated(const TimeInfo& date)
{
    for (Packet& packet : packets)
        packet.date = date;
    return *this;
}

Track& Track::Sound()
{
    status = VX_STATUS_OK;
    return *this;
}

Track& Track::Rated(int framesPerSecond)
{
    rate = framesPerSecond;
    return *this;
}

Track& Track::Sampled(int samplesPerSecond, int channelCount)
{
    sampleRate = samplesPerSecond;
    channels = channelCount;
    return *this;
}

Track ClipTrack(std::vector<Packet> packets, int encodeType)
{
    return {std::move(packets), encodeType, kClipWidth, kClipHeight};
}

Track Untimed(Track track)
{
    // The chain returns a reference, so without the move the returned track would be a copy.
    return std::move(track.Timed(0, 0).Numbered(1).Sound());
}

std::vector<Packet> Unseen(size_t count)
{
    return std::vector<Packet>(count, Packet{.subtype = -1});
}

std::vector<Packet> Unseen(std::vector<Packet> packets)
{
    for (Packet& packet : packets)
        packet.bytes.clear();
    return packets;
}

std::vector<Packet> WithBodies(std::vector<Packet> packets, const std::vector<Packet>& bodies)
{
    for (size_t i = 0; i < std::min(packets.size(), bodies.size()); ++i)
        packets[i].bytes = bodies[i].bytes;
    return packets;
}

} // namespace Tovra::Vexil::Testing
