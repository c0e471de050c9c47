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

Track ClipTrack(std::vector<Packet> packets, int encodeType)
{
    return {std::move(packets), encodeType, kClipWidth, kClipHeight};
}

} // namespace Tovra::Vexil::Testing
