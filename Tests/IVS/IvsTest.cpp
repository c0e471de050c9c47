/*
 * Runs hand-built blocks through `VX_ParseIVS` and compares the return code and every delivered
 * byte with an expectation made from offsets. `Parse` passes `Collect` as the callback, which
 * copies the records and the arrays behind them into an `Outcome`. `Image` builds the expected
 * bytes by moving pieces of the input block to their places in the record. Limits and malformed
 * blocks go through `Check`, which compares only the code and the kind and size of each delivery.
 */
#include "IVS/IvsSamples.h"

#include "Fundo/Log.h"
#include "Vexil.h"

#include <gmock/gmock.h>

#include <cstring>
#include <stdexcept>

namespace Tovra::Vexil::Testing::Ivs {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

/// One callback, with the arrays that its records point at.
struct Delivery {
    int kind;
    Bytes records;
    // In the order in which `Collect` meets them; for traffic, a record's plans come first and
    // then the regions of each of those plans.
    std::vector<Bytes> arrays;

    template <class Record>
    Record At(size_t index) const
    {
        // Copied out because a byte buffer promises no alignment for `Record`. `at` checks only
        // the first byte, so the caller must know that a whole record follows.
        Record record;
        std::memcpy(&record, &records.at(index * sizeof record), sizeof record);
        return record;
    }
};

// What one `VX_ParseIVS` call returned and delivered; `Collect` receives a pointer to it as
// `user`.
struct Outcome {
    int code;
    std::vector<Delivery> deliveries;
};

Bytes RawBytes(const void* data, size_t size)
{
    // An empty array must come as a null pointer, and a null pointer must mean an empty array.
    EXPECT_EQ(data == nullptr, size == 0);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return Bytes(bytes, bytes + size);
}

/// Moves the array behind the pointer at offset 8 of `record` to `arrays`, so that records compare as bytes.
template <class Record>
void Detach(const Record* array, size_t count, uint8_t* record, std::vector<Bytes>& arrays)
{
    // `sizeof array` is the size of the pointer, not of what it points at. Clearing it takes an
    // address that differs from run to run out of the comparison.
    std::memset(record + 8, 0, sizeof array);
    arrays.push_back(RawBytes(array, count * sizeof(Record)));
}

void Collect(int kind, void* records, int size, void* user)
{
    Delivery delivery{kind, RawBytes(records, size)};
    if (kind == VX_IVS_KIND_A1_EX) {
        // The head is copied first, because `Detach` clears the pointer in `delivery.records`.
        const auto head = delivery.At<IVSA1Head>(0);
        Detach(head.objects, head.objectsSize / 60, delivery.records.data(), delivery.arrays);
    }
    // A traffic record takes 24 bytes. Testing the kind in the condition keeps other deliveries
    // out of the loop.
    for (int i = 0; kind == VX_IVS_KIND_TRAFFIC && i < size / 24; ++i) {
        const auto info = delivery.At<IVSTrafficInfo>(i);
        // The position of this record's plans in `arrays`, kept as an index because each region
        // array pushed below may reallocate the vector. The loop reads the plans from the parser's
        // memory and clears pointers only in the copy.
        const size_t plans = delivery.arrays.size();
        Detach(info.plans, info.planCount, &delivery.records[24 * i], delivery.arrays);
        for (int n = 0; n < info.planCount; ++n)
            Detach(info.plans[n].regions, info.plans[n].regionCount, &delivery.arrays[plans][24 * n], delivery.arrays);
    }
    static_cast<Outcome*>(user)->deliveries.push_back(delivery);
}

Outcome Parse(int parseType, const Bytes& block)
{
    const Bytes exact(block.begin(), block.end()); // No spare capacity to hide a read beyond the end.
    const int length = static_cast<int>(exact.size());
    Outcome outcome;
    outcome.code = VX_ParseIVS(exact.data(), length, parseType, Collect, &outcome);
    // The same block without a callback must give the same code, so every test that uses `Parse`
    // also covers that path.
    EXPECT_EQ(VX_ParseIVS(exact.data(), length, parseType, nullptr, nullptr), outcome.code);
    return outcome;
}

// The expectations don't stop the test, but `at(0)` throws when nothing was delivered, so the
// caller never goes on with a missing delivery.
Delivery ParseOne(int parseType, const Bytes& block, int kind)
{
    const Outcome outcome = Parse(parseType, block);
    EXPECT_EQ(outcome.code, VX_OK);
    EXPECT_EQ(outcome.deliveries.size(), 1U);
    EXPECT_EQ(outcome.deliveries.at(0).kind, kind);
    return outcome.deliveries.at(0);
}

Bytes Cut(const Bytes& bytes, size_t size)
{
    return Slice(bytes, 0, size);
}

// The object starts at offset 40 of the result: 4 bytes of segment head, 28 of count and filler,
// and 8 of group head.
Bytes Lone(const Bytes& object)
{
    return CommonSegment(1, Group(9, 1, object));
}

Bytes LoneAttribute(const Bytes& attribute)
{
    return Lone(Object(1, attribute));
}

// Copies `width` bytes from offset `wire` of the input to offset `record` of the expected record.
struct Move {
    size_t wire;
    size_t width;
    size_t record;
};

/// The expected bytes of a record, built from offsets alone so that they owe nothing to the structures under test.
struct Image {
    // Starts as all zeros, so a byte that no `Take` or `Set` reaches is expected to be 0. That is
    // how copied padding and stray writes are caught.
    explicit Image(size_t size) : bytes(size) {}

    Image& Take(const Bytes& wire, const std::vector<Move>& moves)
    {
        // Later moves overwrite earlier ones. `at` checks only where a move starts, so its whole
        // width must fit on both sides.
        for (const Move& move : moves)
            std::copy_n(&wire.at(move.wire), move.width, &bytes.at(move.record));
        return *this;
    }

    Image& Set(size_t offset, uint32_t value, size_t width = 1)
    {
        // Takes the first `width` bytes of `value` in memory, at most 4. On a little-endian
        // machine 0x203 with width 2 gives 03 02.
        std::memcpy(&bytes.at(offset), &value, width);
        return *this;
    }

    Bytes bytes;
};

/// What `Lone(object)` gives, whatever the object's type.
Image ObjectImage(const Bytes& object)
{
    // The segment type is stored less 64, so the default 0x43 becomes 3. The next byte is the
    // group count, 1, and offset 32 holds the group id, 9, that `Lone` uses. Of the 27 filler
    // bytes in the segment head only the last 20, from offset 12, are kept.
    return Image(2048)
        .Set(0, 3)
        .Set(1, 1)
        .Take(Lone(object), {{12, 20, 2}})
        .Set(32, 9)
        .Take(object, {{0, 1, 48}, {4, 4, 36}});
}

Bytes ParseObject(const Bytes& object)
{
    return ParseOne(VX_IVS_PARSE_SEGMENTS, Lone(object), VX_IVS_KIND_OBJECTS).records;
}

TEST(Ivs, TrackRecordsKeepTheDeclaredCountAndTenPoints)
{
    const Bytes first = TrackObject(0x11223344, 5, 12, 2);
    const Bytes second = TrackObject(8, 3, 1);
    Image expected(2 * 92);
    // Two extra words move the first object's points from offset 12 to 20. Only ten are copied,
    // yet offset 88 keeps the declared 12.
    expected.Take(first, {{0, 4, 0}, {20, 80, 8}}).Set(4, 1).Set(88, 12);
    expected.Take(second, {{0, 4, 92}, {12, 8, 92 + 8}}).Set(92 + 88, 1);
    EXPECT_EQ(ParseOne(0, TrackBlock(1, 2, Concat({first, second})), 0).records, expected.bytes);
}

TEST(Ivs, ExtendedTrackRecordsTakeTheirExtension)
{
    const Bytes first = TrackObject(0x11223344, 2, 12, 2);
    const Bytes second = TrackObject(8, 3, 0);
    const Bytes extension = TrackExtension(0x11223344, 31);
    Image expected(2 * 232);
    expected.Take(first, {{10, 1, 0}, {0, 4, 4}, {20, 80, 12}, {4, 1, 96}, {6, 1, 105}, {11, 1, 106}});
    // Unlike the plain record, this one stores the point count cut to 10. The extension's declared
    // length, 31, lands at 108 and its 22 data bytes at 110.
    expected.Set(8, 1).Set(92, 10).Set(104, 0xB3).Take(extension, {{0, 2, 108}, {6, 22, 110}});
    expected.Take(second, {{10, 1, 232}, {0, 4, 232 + 4}, {4, 1, 232 + 96}, {6, 1, 232 + 105}, {11, 1, 232 + 106}});
    // The second object has no extension, which leaves its length 0 and puts 0xFFFF at 110.
    expected.Set(232 + 100, 1).Set(232 + 104, 0xB3).Set(232 + 110, 0xFFFF, 2);
    // The extension is 28 bytes long, so the three after it make up the 31 it declares.
    const Bytes block = TrackBlock(2, 2, Concat({first, second, extension, Counting(3)}));
    EXPECT_EQ(ParseOne(1, block, 1).records, expected.bytes);
}

TEST(Ivs, ExtensionsReachEveryObjectOfTheirIdUntilOneIsDamaged)
{
    const auto lengths = [](int version, const Bytes& extensions) {
        const Bytes objects = Concat({TrackObject(7, 0, 1), TrackObject(8, 0, 1), TrackObject(7, 0, 1)});
        const Delivery delivery = ParseOne(1, TrackBlock(version, 3, Concat({objects, extensions})), 1);
        std::vector<int> found;
        for (int i = 0; i < 3; ++i)
            found.push_back(delivery.At<IVSTrackObjectEx>(i).extension.length);
        return found;
    };
    // The extension for id 99 matches no object, but its length of 30 still carries the walk over
    // the two filler bytes to the next one, which reaches both objects with id 7.
    EXPECT_THAT(lengths(2, Concat({TrackExtension(99, 30), Counting(2), TrackExtension(7)})), ElementsAre(28, 0, 28));
    // In a version 1 block the bytes after the objects are not taken as extensions.
    EXPECT_THAT(lengths(1, TrackExtension(7)), ElementsAre(0, 0, 0));
    // The second extension declares 29 bytes where 28 are left, so it is dropped while the one
    // before it stands.
    EXPECT_THAT(lengths(2, Concat({TrackExtension(8), TrackExtension(7, 29)})), ElementsAre(0, 28, 0));
    // A length of 0 ends the walk, so the sound extension behind it is never applied.
    EXPECT_THAT(lengths(2, Concat({TrackExtension(8, 0), TrackExtension(7)})), ElementsAre(0, 0, 0));
    // All 27 declared bytes are there, but that is one less than an extension needs.
    EXPECT_THAT(lengths(2, Cut(TrackExtension(7, 27), 27)), ElementsAre(0, 0, 0));
}

TEST(Ivs, ScenesHoldSixteenPointsAtMost)
{
    Image expected(2 * 144);
    expected.Take(Scene(3), {{0, 77, 0}, {80, 12, 80}});
    // The parsed scene declares 200 points, but the expectation comes from `Scene(16)`: the first
    // 77 bytes include the count, which must therefore read 16, and 16 points of 4 bytes make 64.
    // The 12 bytes after the last scene are too few for another and are ignored.
    expected.Take(Scene(16), {{0, 77, 144}, {80, 64, 144 + 80}});
    EXPECT_EQ(ParseOne(3, Concat({Scene(3), Scene(200), Counting(12)}), 3).records, expected.bytes);
}

TEST(Ivs, A1SegmentsOfBothSizes)
{
    const Bytes small = A1Segment(2, 24);
    // The infos start at offset 8 and keep their 24-byte size. Bytes 2 and 3 of each must come out
    // as 0 although the block holds filler there.
    EXPECT_EQ(ParseOne(2, small, 161).records, Image(48).Take(small, {{8, 48, 0}}).Set(2, 0, 2).Set(26, 0, 2).bytes);

    const Bytes large = A1Segment(2, 60);
    const Delivery delivery = ParseOne(2, large, 162);
    // The head carries the size of the array in bytes, 2 * 60 = 120. Its pointer at offset 8 reads
    // 0 because `Collect` cleared it.
    EXPECT_EQ(delivery.records, Image(24).Set(0, 1).Set(16, 120).bytes);
    EXPECT_THAT(delivery.arrays,
                ElementsAre(Image(120).Take(large, {{8, 2, 0}, {12, 54, 4}, {68, 2, 60}, {72, 54, 64}}).bytes));
}

TEST(Ivs, VehicleHeadAndSeatStates)
{
    for (const int type : {2, 5}) {
        const Bytes vehicle = Object(type, Attribute(0x81, 20, {{18, 0xFE}, {19, 0x07}}));
        // A vehicle head takes 20 bytes, so offset 22 is byte 2 of the attribute.
        Image expected = ObjectImage(vehicle).Take(vehicle, {{8, 8, 40}, {16, 2, 49}, {22, 16, 140}});
        // Each of the last two attribute bytes holds two states, bits 2-3 first and then bits 0-1:
        // 0xFE gives 3 and 2, 0x07 gives 1 and 3. The upper four bits of 0xFE are set and must
        // leave no trace.
        EXPECT_EQ(ParseObject(vehicle), expected.Set(72, 2).Set(156, 3).Set(157, 2).Set(158, 1).Set(159, 3).bytes);
    }
}

TEST(Ivs, AttributesLandAtTheirOffsets)
{
    // Moves count from the attribute's own first byte. In the 0x84 case with counts 3 and 2, three
    // 4-byte items run from 8 to 20 and two 8-byte items from 20 to 36. When a count claims too
    // much, 0x84, 0x85 and 0x89 copy the bytes that are there (252 - 8 = 244), while 0x82 and 0x8E
    // lose the whole list.
    const struct {
        Bytes attribute;
        std::vector<Move> moves;
    } cases[] = {
        {Attribute(0x80, 28), {{2, 2, 76}, {4, 4, 80}, {8, 2, 78}, {10, 4, 84}, {14, 1, 96}, {16, 8, 88}}},
        {Attribute(0x82, 12, {{3, 7}}), {{2, 2, 204}, {4, 7, 208}}},
        {Attribute(0x83, 16), {{2, 1, 460}, {3, 10, 464}, {14, 2, 474}}},
        {Attribute(0x84, 40, {{2, 3}, {3, 2}}), {{2, 3, 524}, {8, 12, 784}, {20, 16, 528}}},
        {Attribute(0x85, 44, {{3, 3}}), {{2, 2, 1036}, {4, 36, 1040}}},
        {Attribute(0x86, 12), {{3, 1, 1292}, {4, 6, 1294}}},
        {Attribute(0x87, 12), {{4, 8, 1356}}},
        {Attribute(0x88, 12), {{2, 9, 1420}}},
        {Attribute(0x89, 44, {{28, 2}}), {{2, 26, 1486}, {28, 1, 1484}, {32, 8, 1512}}},
        {Attribute(0x8C, 96, {{3, 1}, {4, 2}, {5, 3}, {6, 4}}),
         {{3, 4, 1740}, {13, 8, 1744}, {21, 16, 1776}, {37, 24, 1808}, {61, 32, 1840}}},
        {Attribute(0x8C, 176, {{3, 4}, {4, 4}, {5, 4}, {6, 8}}), {{3, 4, 1740}, {13, 160, 1744}}},
        {Attribute(0x8E, 32, {{3, 28}}), {{2, 30, 1996}}},
        {Attribute(0x90, 8), {{4, 4, 2028}}},
        // Counts that claim more than the attribute or the record holds.
        {Attribute(0x82, 12, {{3, 9}}), {{2, 2, 204}}},
        {Attribute(0x84, 252, {{2, 255}, {3, 31}}), {{2, 3, 524}, {8, 244, 784}}},
        {Attribute(0x84, 252, {{2, 0}, {3, 31}}), {{2, 3, 524}, {8, 244, 528}}},
        {Attribute(0x85, 252, {{3, 21}}), {{2, 2, 1036}, {4, 248, 1040}}},
        {Attribute(0x89, 252, {{28, 56}}), {{2, 26, 1486}, {28, 1, 1484}, {32, 220, 1512}}},
        {Attribute(0x8E, 36, {{3, 29}}), {{2, 2, 1996}}},
        // Short ones: the bytes that are left over go into no later field.
        {Attribute(0x80, 8), {{2, 2, 76}, {4, 4, 80}}},
        {Attribute(0x81, 16), {{2, 14, 140}}},
        {Attribute(0x83, 8), {{2, 1, 460}, {3, 4, 464}}},
        {Attribute(0x8C, 12, {{3, 1}, {4, 1}, {5, 1}, {6, 1}}), {{3, 4, 1740}}},
    };
    for (const auto& [attribute, moves] : cases) {
        // The unary plus promotes the type byte to int, so that it prints as a number and not as a
        // character.
        SCOPED_TRACE(testing::Message() << "type " << std::hex << +attribute[0] << std::dec << ", size "
                                        << attribute.size());
        // Between an unknown attribute and a stray byte, neither of which leaves a trace.
        const Bytes object = Object(1, Concat({Attribute(0x8A, 8), attribute, Counting(1)}));
        Image expected = ObjectImage(object).Take(object, {{8, 1, 50}}).Take(attribute, moves);
        // The flags have one bit for each attribute type: 0x82 sets 1 << 2 = 4. Type 0x90 needs
        // bit 16, hence the width of 4 bytes. The 0x8A in front must add no bit.
        EXPECT_EQ(ParseObject(object), expected.Set(72, 1U << (attribute[0] - 0x80), 4).bytes);
    }
}

TEST(Ivs, SignalFlowsFillWhatTheirObjectHolds)
{
    // Both attributes claim five signals of 48 bytes. The first holds them all; the second holds
    // one and 20 bytes of the next, and those 20 must be copied too.
    for (const size_t size : {5 * 48, 48 + 20}) {
        const Bytes flow = Object(18, Attribute(0x8D, 4 + size, {{2, 5}}));
        EXPECT_EQ(ParseObject(flow), ObjectImage(flow).Take(flow, {{8, 1, 50}, {14, 1, 72}, {16, size, 80}}).bytes);
    }
}

TEST(Ivs, FaceDataPointsIntoTheBlockUnlessTheSegmentEndsFirst)
{
    const Bytes face = Object(15, Counting(88));
    const Bytes block = CommonSegment(1, Group(9, 2, Concat({face, face})));
    Outcome outcome;
    // Called directly because `Parse` hands over a private copy that is gone when it returns,
    // whereas `faceData` has to be compared with addresses in `block`.
    ASSERT_EQ(VX_ParseIVS(block.data(), static_cast<int>(block.size()), 2, Collect, &outcome), VX_OK);
    EXPECT_EQ(outcome.deliveries.at(0).At<IVSObject>(0).faceData, &block[40 + 12]);
    // Each face takes 4 + 8 + 88 = 100 bytes, so the second starts at 140, and its data follows
    // the 12-byte head.
    EXPECT_EQ(outcome.deliveries.at(0).At<IVSObject>(1).faceData, &block[140 + 12]);

    // The face declares 100 bytes but its segment ends after 50. The A1 segment behind it adds 80,
    // so the block is long enough and only the segment's end can be what leaves the pointer null.
    const Outcome cut = Parse(2, Concat({Lone(Cut(face, 50)), A1Segment(3, 24)}));
    EXPECT_EQ(cut.deliveries.at(0).records, ObjectImage(face).Take(face, {{8, 1, 56}}).bytes);
}

TEST(Ivs, GroupsShareTheirSegmentAndCollectTheirFlags)
{
    // The second 0x88 attribute is short and sets only the age, which must replace the one from
    // the first.
    const Bytes object = Object(1, Concat({Attribute(0x80, 24), Attribute(0x88, 12), Attribute(0x88, 4, {{2, 77}})}));
    const Bytes groups = Concat({Group(5, 1, object), Group(6, 0, {}), Group(7, 2, Repeat(object, 2))});
    const Outcome outcome = Parse(2, CommonSegment(3, groups, 0xFF));
    // Three groups give two deliveries, because the one without objects makes no call; it still
    // counts in `groupCount` below.
    ASSERT_EQ(outcome.deliveries.size(), 2U);
    EXPECT_EQ(outcome.deliveries[0].At<IVSObject>(0).groupID, 5U);

    const auto last = outcome.deliveries[1].At<IVSObject>(1);
    EXPECT_EQ(last.groupID, 7U);
    EXPECT_EQ(last.segInfo.segmentType, 0xFF - 64);
    EXPECT_EQ(last.segInfo.groupCount, 3);
    // Bit 0 for type 0x80 and bit 8 for 0x88, which is set once however often the attribute
    // occurs.
    EXPECT_EQ(last.body.attributes.attrFlags, 0x101U);
    EXPECT_EQ(last.body.attributes.person.age, 77);
}

TEST(Ivs, TrafficRecordsPointAtTheirPlansAndRegions)
{
    const Bytes regions = Counting(20);
    const Bytes plans = Concat({Plan(1, 0x203, {}), Plan(0xF4, 0x506, regions)});
    // The low byte of 0x10D is 13 as well, so this segment is skipped only if both bytes of the
    // type are compared.
    const Bytes block = Concat({TypedSegment(13, {}), TypedSegment(0x10D, Counting(5)), TypedSegment(13, plans)});
    const Delivery delivery = ParseOne(21, block, 177);

    EXPECT_EQ(delivery.records, Image(48).Set(0, 13).Set(24, 13).Set(26, 2).bytes);
    const Bytes planRecords = Image(48).Set(0, 1).Set(2, 0x203, 2).Set(24, 0xF4).Set(26, 0x506, 2).Set(40, 2).bytes;
    // Regions take 8 bytes in the block, so 20 bytes give two and the last 4 are ignored. Each
    // becomes a 12-byte record.
    const Bytes regionRecords =
        Image(24).Take(regions, {{0, 1, 0}, {1, 1, 2}, {4, 4, 4}, {8, 1, 12}, {9, 1, 14}, {12, 4, 16}}).bytes;
    // In order: the plans of the first record (none), the plans of the second, then the regions of
    // its first plan (none) and of its second.
    EXPECT_THAT(delivery.arrays, ElementsAre(Bytes(), planRecords, Bytes(), regionRecords));
}

using Calls = std::vector<std::pair<int, size_t>>; // Kind and size.

// Cases that leave out `calls` expect no delivery at all.
struct Case {
    const char* name;
    Bytes block;
    int code;
    Calls calls;
};

void Check(int parseType, const std::vector<Case>& cases)
{
    for (const Case& expected : cases) {
        const Outcome outcome = Parse(parseType, expected.block);
        Calls calls;
        for (const Delivery& delivery : outcome.deliveries)
            calls.emplace_back(delivery.kind, delivery.records.size());
        EXPECT_EQ(outcome.code, expected.code) << expected.name;
        EXPECT_EQ(calls, expected.calls) << expected.name;
    }
}

TEST(Ivs, TrackAndSceneLimits)
{
    // One point makes 8 + 4 + 8 = 20 bytes, so cutting at 19 loses the last byte of the point.
    const Bytes object = TrackObject(1, 1, 1);
    Check(0, {
                 {"no objects", TrackBlock(1, 0, {}), 0, {{0, 0}}},
                 {"255 objects", TrackBlock(1, 255, Repeat(object, 255)), 0, {{0, 255 * 92}}},
                 {"version 2", TrackBlock(2, 1, object), 15},
                 {"short head", Cut(TrackBlock(1, 0, {}), 3), 18},
                 {"short point", TrackBlock(1, 1, Cut(object, 19)), 18},
             });
    // Extended blocks stop at 200 objects, while plain ones take as many as the count byte can
    // state, 255. A block without objects still makes one call, with size 0.
    Check(1, {
                 {"no objects", TrackBlock(2, 0, {}), 0, {{1, 0}}},
                 {"200 objects", TrackBlock(1, 200, Repeat(object, 200)), 0, {{1, 200 * 232}}},
                 {"201 objects", TrackBlock(1, 201, Repeat(object, 201)), 16},
                 {"version 3", TrackBlock(3, 1, object), 15},
                 {"short head", Cut(TrackBlock(1, 0, {}), 3), 18},
                 {"missing object", TrackBlock(2, 2, object), 18},
             });
    // A scene takes 144 bytes, so 143 are one short.
    Check(3, {
                 {"no whole scene", Counting(143), 18},
                 {"512 scenes", Repeat(Scene(1), 512), 0, {{3, 512 * 144}}},
                 {"513 scenes", Repeat(Scene(1), 513), 18},
             });
}

TEST(Ivs, SegmentWalk)
{
    // This segment is 8 + 24 = 32 bytes long, which makes 31 and 33 the nearest wrong lengths.
    const Bytes a1 = A1Segment(1, 24);
    const Bytes group = Group(1, 1, Object(1, {}));
    // Segments are delivered as the walk reaches them, so calls made before a bad segment stand
    // even though the code reports an error. A common segment of just its 32-byte head ends with
    // code 6; one more byte makes it valid, and the walk goes on.
    Check(2,
          {
              {"bare head", Segment(0x3F, {}), 0},
              {"type below 0x40", Concat({a1, Segment(0x3F, Counting(1)), a1}), 18, {{161, 24}}},
              {"past the block", Concat({a1, Cut(a1, 31)}), 18, {{161, 24}}},
              {"no objects", A1Segment(0, 60), 0, {{161, 0}}},
              {"count only", Segment(0xA1, {0}), 0, {{161, 0}}},
              {"count without a size", Segment(0xA1, {1}), 18},
              {"length 0 ends the walk",
               Concat({Overwritten(A1Segment(0, 24), 2, ByteWriter().LE16(0)), a1}),
               0,
               {{161, 0}}},
              {"length 1 too large", Overwritten(Concat({a1, a1}), 2, ByteWriter().LE16(33)), 18},
              {"info size 0", A1Segment(1, 0), 18},
              {"unknown info size", Concat({A1Segment(2, 32), a1}), 0, {{161, 24}}},
              {"head only", Concat({CommonSegment(0, {}), a1}), 6, {{64, 0}}},
              {"no groups", Concat({CommonSegment(0, Counting(1), 0x40), a1}), 0, {{64, 0}, {161, 24}}},
              {"short second group", Concat({CommonSegment(2, Concat({group, Cut(group, 7)})), a1}), 9, {{64, 2048}}},
          });
}

TEST(Ivs, MalformedObjectsCostTheirGroup)
{
    // Overwrites the length at offset 2 of the object and leaves its bytes alone. The sizes used
    // are one below the head: 20 bytes for a vehicle and 12 for the others.
    const auto undersized = [](int type, int size) {
        return Lone(Overwritten(Object(type, {}), 2, ByteWriter().LE16(size)));
    };
    // The bad counts are one past the largest that `AttributesLandAtTheirOffsets` accepts: 31
    // track points, 21 colours, 56 features, and 4, 4, 4 and 8 for type 0x8C. One bad object is
    // enough to withhold its group's delivery.
    Check(2, {
                 {"missing object", CommonSegment(1, Group(1, 2, Object(1, {}))), 9},
                 {"bare vehicle", Lone(Object(2, {})), 0, {{64, 2048}}},
                 {"small vehicle", undersized(2, 19), 9},
                 {"small face", undersized(15, 11), 9},
                 {"small signal flow", undersized(18, 11), 9},
                 {"small common object", undersized(1, 11), 9},
                 {"cut vehicle", Lone(Cut(Object(2, Counting(1)), 20)), 9},
                 {"cut face head", Lone(Cut(Object(15, {}), 11)), 9},
                 {"cut common object", Lone(Cut(Object(1, Counting(1)), 12)), 9},
                 {"attribute length 6", LoneAttribute(Attribute(0x8A, 6)), 9},
                 {"attribute length 0", LoneAttribute(Attribute(0x80, 4, {{1, 0}})), 9},
                 {"cut attribute", LoneAttribute(Cut(Attribute(0x80, 24), 23)), 9},
                 {"32 track points", LoneAttribute(Attribute(0x84, 4, {{3, 32}})), 9},
                 {"22 colours", LoneAttribute(Attribute(0x85, 4, {{3, 22}})), 9},
                 {"short speed", LoneAttribute(Attribute(0x86, 8)), 9},
                 {"57 features", LoneAttribute(Attribute(0x89, 32, {{28, 57}})), 9},
                 {"5 hanging accessories", LoneAttribute(Attribute(0x8C, 16, {{3, 5}})), 9},
                 {"5 tissue boxes", LoneAttribute(Attribute(0x8C, 16, {{4, 5}})), 9},
                 {"5 sun visors", LoneAttribute(Attribute(0x8C, 16, {{5, 5}})), 9},
                 {"9 inspection marks", LoneAttribute(Attribute(0x8C, 16, {{6, 9}})), 9},
                 {"no signals", Lone(Object(18, Attribute(0x8D, 52, {{2, 0}}))), 9},
                 {"6 signals", Lone(Object(18, Attribute(0x8D, 52, {{2, 6}}))), 9},
                 {"signal attribute length", Lone(Object(18, Attribute(0x8D, 54))), 9},
                 {"signal attribute type", Lone(Object(18, Attribute(0x80, 52))), 9},
             });
}

TEST(Ivs, TrafficLimits)
{
    const auto traffic = [](const Bytes& body) { return TypedSegment(13, body); };
    const Bytes plan = Plan(1, 2, Counting(8));
    const Bytes good = traffic(plan);
    // Damages the length of the middle segment. The cases expect code 0 and a single record, so
    // such a length ends the walk quietly and the third segment is never reached. 0xFFFFFFF0 is
    // -16 as a signed number.
    const auto thenLength = [&](uint32_t length) {
        return Concat({good, Overwritten(good, 4, ByteWriter().LE32(length)), good});
    };
    // Segments, plans and regions are each limited to 32. All records come in one call after the
    // whole block has parsed, so "short region" delivers nothing although its first segment is
    // good. In "plan past its segment" the missing byte exists in the block, but belongs to the
    // next segment.
    Check(21,
          {
              {"7 bytes", Cut(good, 7), 18},
              {"bare head", traffic({}), 0},
              {"other types only", TypedSegment(5, plan), 0},
              {"length 0", thenLength(0), 0, {{177, 24}}},
              {"negative length", thenLength(0xFFFFFFF0), 0, {{177, 24}}},
              {"largest length", thenLength(0x7FFFFFFF), 0, {{177, 24}}},
              {"32 of everything", Repeat(traffic(Repeat(Plan(1, 2, Counting(32 * 8)), 32)), 32), 0, {{177, 32 * 24}}},
              {"33 segments", Repeat(good, 33), 18},
              {"33 plans", traffic(Repeat(plan, 33)), 18},
              {"33 regions", traffic(Plan(1, 2, Counting(33 * 8))), 18},
              {"short body", traffic(Counting(4)), 18},
              {"bare plan head", traffic(Plan(1, 2, {})), 18},
              {"plan length 0", traffic(Overwritten(plan, 6, ByteWriter().LE16(0))), 18},
              {"plan past its segment", Concat({traffic(Cut(plan, 15)), good}), 18},
              {"short region", Concat({good, traffic(Plan(1, 2, Counting(4)))}), 6},
          });
}

TEST(Ivs, BadArguments)
{
    const Bytes block = TrackBlock(1, 0, {});
    const auto throwing = [](int, void*, int, void*) { throw std::runtime_error("callback"); };
    Outcome outcome;
    // Parse type 4 is unknown too, as a call below shows, so this also fixes the order: the
    // pointer is checked before the type.
    EXPECT_EQ(VX_ParseIVS(nullptr, 4, 4, Collect, &outcome), VX_ERR_BAD_PARAMETER);
    EXPECT_EQ(VX_ParseIVS(block.data(), 0, 0, Collect, &outcome), VX_ERR_BAD_PARAMETER);
    EXPECT_EQ(VX_ParseIVS(block.data(), -1, 0, Collect, &outcome), VX_ERR_BAD_PARAMETER);
    EXPECT_EQ(VX_ParseIVS(block.data(), 4, 4, Collect, &outcome), VX_ERR_IVS_PARSE_TYPE);
    // An exception from the callback must not leave the library; it comes back as an error code.
    EXPECT_EQ(VX_ParseIVS(block.data(), 4, 0, throwing, nullptr), VX_ERR_BAD_PARAMETER);
    EXPECT_TRUE(outcome.deliveries.empty());
}

TEST(Ivs, TracesNameTheAttributeFields)
{
    std::vector<std::string> lines;
    const auto keep = [](const Fundo::LogLine& line, void* user) {
        static_cast<decltype(lines)*>(user)->push_back(line.text);
    };
    Fundo::setLogSink(keep, &lines, 6);
    for (const Sample& sample : Samples())
        Parse(sample.parseType, sample.block);
    // The sink holds a pointer to `lines`, so it must be removed before that vector goes out of
    // scope.
    Fundo::setLogSink(nullptr, nullptr, 0);

    EXPECT_THAT(lines, Contains(HasSubstr("[ParseAttribute80] carModel = 2 ")));
    // The filler puts 3 at offset 4 of the attribute, so the numbers are little-endian pairs:
    // 0x0403 = 1027, 0x0605 = 1541, and so on.
    EXPECT_THAT(lines, Contains(HasSubstr("[ParseAttribute85] mainColRect[0] = 1027,1541,2055,2569 ")));
}

TEST(Ivs, NoTruncationOrDamagedByteLeadsOutsideTheBlock)
{
    for (const Sample& sample : Samples()) {
        SCOPED_TRACE(sample.name);
        ASSERT_EQ(Parse(sample.parseType, sample.block).code, VX_OK);
        // Each position is tried as a cut and with its byte set to 0, 4 and 0xFF; a cut at 0 gives
        // the empty block. The code is not compared, since a changed filler byte leaves a block
        // valid.
        for (size_t at = 0; at < sample.block.size(); ++at) {
            for (const Bytes& block : {Cut(sample.block, at), Overwritten(sample.block, at, {0}),
                                       Overwritten(sample.block, at, {4}), Overwritten(sample.block, at, {0xFF})}) {
                const Outcome outcome = Parse(sample.parseType, block);
                // Segment blocks deliver group by group and may have made calls before they fail.
                // The other parse types must deliver nothing on an error.
                const bool allOrNothing = sample.parseType != VX_IVS_PARSE_SEGMENTS;
                EXPECT_FALSE(allOrNothing && outcome.code != VX_OK && !outcome.deliveries.empty()) << at;
            }
        }
    }
}

} // namespace
} // namespace Tovra::Vexil::Testing::Ivs
