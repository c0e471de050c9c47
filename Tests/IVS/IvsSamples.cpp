/*
 * Builds IVS blocks from the inside out: each function writes one head and appends content that
 * the caller has already built. Segment and plan heads derive their length from that content,
 * while object, group and point counts are written as given, so a caller can make a block that
 * claims more than it holds. `Samples()` joins the pieces into well-formed blocks.
 */
#include "IVS/IvsSamples.h"

#include "Vexil.h"

#include <algorithm>

namespace Tovra::Vexil::Testing::Ivs {

Bytes Counting(size_t count, int first)
{
    ByteWriter bytes;
    // The modulo wraps past 0: counting from 0x88 (136), byte 119 is 255 and byte 120 is 1.
    for (size_t i = 0; i < count; ++i)
        bytes.U8((first - 1 + i) % 255 + 1);
    return bytes;
}

Bytes TrackBlock(int version, int objectCount, const Bytes& content)
{
    return ByteWriter().LE16(version).U8(objectCount).U8(0xB3).Append(content);
}

Bytes TrackObject(uint32_t id, int type, int pointCount, int extraWords)
{
    // With the 8-byte head, the points start at 12 + 4 * `extraWords`: 12 declared points and one
    // extra word give 8 + 4 + 4 + 80 = 96 bytes.
    const Bytes rest = Counting(4 + 4 * extraWords + 8 * std::min(pointCount, 10), 0x88);
    return ByteWriter().LE32(id).U8(type).U8(pointCount).U8(0x86).U8(extraWords).Append(rest);
}

Bytes TrackExtension(uint32_t id, int length)
{
    return ByteWriter().LE16(length).LE32(id).Append(Counting(22));
}

Bytes Scene(int pointCount)
{
    return ByteWriter().Append(Counting(76)).U8(pointCount).Append(Counting(67, 100));
}

Bytes Segment(int type, const Bytes& body)
{
    return ByteWriter().U8(type).U8(0xEE).LE16(4 + body.size()).Append(body);
}

Bytes A1Segment(int objectCount, int infoSize)
{
    return Segment(0xA1, ByteWriter().U8(objectCount).U8(infoSize).Append(Counting(2 + objectCount * infoSize)));
}

Bytes CommonSegment(int groupCount, const Bytes& groups, int type)
{
    return Segment(type, ByteWriter().U8(groupCount).Append(Counting(27, 0xC0)).Append(groups));
}

Bytes Group(uint32_t id, int objectCount, const Bytes& objects)
{
    return ByteWriter().LE32(id).U8(objectCount).Append(Counting(3)).Append(objects);
}

Bytes Object(int type, const Bytes& content)
{
    const bool vehicle = type == VX_IVS_OBJECT_VEHICLE || type == VX_IVS_OBJECT_VEHICLE_ALT;
    return Segment(type, Concat({Counting(vehicle ? 16 : 8, 0xE0), content}));
}

Bytes Attribute(int type, int size, std::initializer_list<std::pair<int, int>> set)
{
    // `size` must be at least 2, or the subtraction wraps to a huge count. Offsets in `set` start
    // at the type byte and must stay below `size`.
    Bytes bytes = ByteWriter().U8(type).U8(size).Append(Counting(size - 2));
    for (const auto& [offset, value] : set)
        bytes[offset] = value;
    return bytes;
}

Bytes TypedSegment(int type, const Bytes& body)
{
    return ByteWriter().LE16(type).LE16(0xEEEE).LE32(8 + body.size()).Append(body);
}

Bytes Plan(int value1, int value2, const Bytes& regions)
{
    return ByteWriter().U8(value1).U8(0xEE).LE16(value2).LE16(0xEEEE).LE16(8 + regions.size()).Append(regions);
}

std::vector<Sample> Samples()
{
    const Bytes tracks = Concat({TrackObject(7, 2, 12, 1), TrackObject(8, 3, 2)});
    // Where no count is set, the filler supplies it: 0x84 has 1 and 2 at offsets 2 and 3, so 8 + 1
    // * 4 + 2 * 8 = 28 fills it exactly.
    const Bytes vehicle =
        Object(VX_IVS_OBJECT_VEHICLE,
               Concat({Attribute(0x80, 24), Attribute(0x81, 20), Attribute(0x82, 12, {{3, 7}}), Attribute(0x83, 16),
                       Attribute(0x84, 28), Attribute(0x85, 28), Attribute(0x86, 12), Attribute(0x87, 12),
                       Attribute(0x8C, 48, {{3, 1}, {4, 1}, {5, 1}, {6, 1}})}));
    const Bytes person = Object(1, Concat({Attribute(0x88, 12), Attribute(0x89, 40, {{28, 2}}), Attribute(0x8A, 4),
                                           Attribute(0x8E, 8), Attribute(0x90, 8)}));
    const Bytes face = Object(VX_IVS_OBJECT_FACE, Counting(9));
    const Bytes flow = Object(VX_IVS_OBJECT_SIGNAL_FLOW, Attribute(0x8D, 100, {{2, 2}}));
    const Bytes groups = Concat({Group(1, 2, Concat({vehicle, flow})), Group(2, 2, Concat({person, face}))});
    const Bytes plans = Concat({Plan(1, 2, {}), Plan(3, 4, Counting(16))});

    // The extensions come in the opposite order to their objects, so they have to be matched by
    // id.
    return {
        {"tracks", VX_IVS_PARSE_TRACK, TrackBlock(1, 2, tracks)},
        {"extended-tracks", VX_IVS_PARSE_TRACK_EX,
         TrackBlock(2, 2, Concat({tracks, TrackExtension(8), TrackExtension(7)}))},
        {"scenes", VX_IVS_PARSE_SCENES, Concat({Scene(3), Scene(16)})},
        {"a1", VX_IVS_PARSE_SEGMENTS, Concat({A1Segment(2, 24), A1Segment(0, 24), A1Segment(2, 60)})},
        {"objects", VX_IVS_PARSE_SEGMENTS, CommonSegment(2, groups)},
        {"traffic", VX_IVS_PARSE_TRAFFIC,
         Concat({TypedSegment(13, plans), TypedSegment(5, Counting(3)), TypedSegment(13, plans)})},
    };
}

} // namespace Tovra::Vexil::Testing::Ivs
