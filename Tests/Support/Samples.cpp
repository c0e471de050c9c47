#include "Support/Samples.h"

namespace Tovra::Vexil::Testing {
namespace {

std::vector<Sample>& Table()
{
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
    std::erase_if(samples, [road](const Sample& sample) { return (sample.roads & road) == 0; });
    return samples;
}

Track ClipTrack(std::vector<Packet> packets, int encodeType)
{
    return {std::move(packets), encodeType, kClipWidth, kClipHeight};
}

} // namespace Tovra::Vexil::Testing
