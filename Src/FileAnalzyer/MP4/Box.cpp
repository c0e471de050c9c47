/*
 * Reads MP4 boxes as views into bytes that the caller keeps alive, and the time fields at the head
 * of a FullBox. FindBox walks siblings by their stated sizes and falls back on a plain byte search
 * where a size is unusable. The time readers share one CByteReader, so they must run in the order
 * of the fields.
 */
#include "FileAnalzyer/MP4/Box.h"

#include "AVTool/SampleFormat.h"
#include "Tools/Time.h"

#include <algorithm>

namespace Tovra::Vexil {
namespace {

bool ReadTimeField(CByteReader& reader, size_t fieldSize, uint64_t& out)
{
    const uint8_t* field = reader.Take(fieldSize);
    if (field)
        out = fieldSize == sizeof(uint64_t) ? LoadBE64(field) : LoadBE32(field);
    return field != nullptr;
}

} // namespace

size_t Box::BodySize() const
{
    // Sizes below 8 would wrap in the subtraction. A stated size of 24 with only 10 bytes behind
    // the header gives 10, not 16.
    return size < kBoxHeaderSize ? 0 : std::min(size - kBoxHeaderSize, behind.size());
}

std::optional<Box> ReadBox(ByteSpan bytes)
{
    if (bytes.size() < kBoxHeaderSize)
        return std::nullopt;
    return Box{LoadBE32(&bytes[kBoxTypeOffset]), LoadBE32(bytes.data()), bytes.subspan(kBoxHeaderSize)};
}

std::optional<Box> SearchBox(uint32_t type, ByteSpan bytes)
{
    const std::optional<size_t> offset = FindFourcc(type, bytes);
    return offset ? ReadBox(bytes.subspan(*offset)) : std::nullopt;
}

std::optional<Box> FindBox(uint32_t type, ByteSpan children)
{
    while (const std::optional<Box> box = ReadBox(children)) {
        // Checked before the size, so a wanted box is answered even when it is cut.
        if (box->type == type)
            return box;
        if (box->size < kBoxHeaderSize || box->IsCut())
            break;
        children = box->Following();
    }
    // After a break, `children` still begins with the unusable box, so the earlier siblings are
    // not searched again.
    return SearchBox(type, children);
}

TimeInfo MediaTimes::DateAt(uint32_t ms) const
{
    return Mp4TimeToDate(creationTime + ms / kMsPerSecond);
}

size_t ReadTimeFieldSize(CByteReader& reader)
{
    const uint8_t* version = reader.Take(kVersionAndFlagsSize);
    if (!version)
        return 0;
    return *version == 1 ? sizeof(uint64_t) : sizeof(uint32_t);
}

std::optional<MediaTimes> ReadMediaTimes(CByteReader& reader)
{
    const size_t fieldSize = ReadTimeFieldSize(reader);
    MediaTimes times;
    uint64_t modificationTime = 0;
    // The order is that of the file; the timescale has 32 bits in both versions. Version 1 takes
    // 4+8+8+4+8 = 32 bytes, any other 20.
    const bool complete = fieldSize != 0 && ReadTimeField(reader, fieldSize, times.creationTime) &&
                          ReadTimeField(reader, fieldSize, modificationTime) && reader.ReadBE32(times.timescale) &&
                          ReadTimeField(reader, fieldSize, times.duration);
    return complete ? std::optional(times) : std::nullopt;
}

} // namespace Tovra::Vexil
