#pragma once

// Hand-built IVS blocks. Bytes that the format leaves free count upwards, so that a field which lands in the wrong
// place, or padding that is copied, shows.

#include "Support/ByteWriter.h"

#include <utility>
#include <vector>

namespace Tovra::Vexil::Testing::Ivs {

struct Sample {
    const char* name;
    int parseType;
    Bytes block;
};

/// Well-formed blocks that between them reach every record and attribute.
std::vector<Sample> Samples();

/// `count` bytes that rise from `first` and are never 0.
Bytes Counting(size_t count, int first = 1);

Bytes TrackBlock(int version, int objectCount, const Bytes& content);
/// Holds ten points at most, whatever it declares.
Bytes TrackObject(uint32_t id, int type, int pointCount, int extraWords = 0);
/// Always 28 bytes, whatever it declares.
Bytes TrackExtension(uint32_t id, int length = 28);
Bytes Scene(int pointCount);

Bytes Segment(int type, const Bytes& body);
Bytes A1Segment(int objectCount, int infoSize);
Bytes CommonSegment(int groupCount, const Bytes& groups, int type = 0x43);
Bytes Group(uint32_t id, int objectCount, const Bytes& objects);
/// The head that `type` calls for, then `content`.
Bytes Object(int type, const Bytes& content);
/// An attribute of `size` bytes in all, with some of them set: {offset, value}.
Bytes Attribute(int type, int size, std::initializer_list<std::pair<int, int>> set = {});

Bytes TypedSegment(int type, const Bytes& body);
Bytes Plan(int value1, int value2, const Bytes& regions);

} // namespace Tovra::Vexil::Testing::Ivs
