// The segment list: A1 segments, and common-object segments with their groups.

#include "IVSParser/IVSFieldReader.h"
#include "IVSParser/IVSObjects.h"
#include "IVSParser/IVSParser.h"
#include "Records/Codes.h"

namespace Tovra::Vexil {
namespace {

constexpr int kSegmentHeadSize = 4;
// The lowest type accepted, and also the base that is subtracted to get segmentType.
constexpr int kFirstSegmentType = 0x40;
constexpr int kSegmentTypeA1 = 0xA1;

constexpr int kA1HeadSize = 8;
// Objects are read back to back without seeking by objInfoLen, so each size must equal what the
// matching ReadA1Info consumes.
constexpr int kA1InfoSize = 24;
constexpr int kA1InfoExSize = 60;

constexpr int kCommonHeadSize = 32;
constexpr int kGroupHeadPadding = 3;

void ReadA1Info(CIVSFieldReader& in, IVSA1Object& object)
{
    in.Read(object.bytes).Skip(2).Read(object.words, object.values);
}

// The extended layout starts with the basic one, so the first 24 of its 60 bytes go through the
// other overload.
void ReadA1Info(CIVSFieldReader& in, IVSA1ObjectEx& object)
{
    ReadA1Info(in, object.base);
    in.Read(object.bytes, object.word, object.data).Skip(2);
}

void TraceA1Callback(int kind, const void* data, int objectsSize, const IVSSink& sink)
{
    VX_LOG(kLogTrace, "ParseIVSTrackA1 CallBack(%d, %p, %d, %p)\n", kind, data, objectsSize, sink.user);
}

void DeliverA1Objects(std::vector<IVSA1Object>& objects, const IVSSink& sink)
{
    TraceA1Callback(VX_IVS_KIND_A1, objects.data(), SizeInBytes(objects), sink);
    sink.Deliver(VX_IVS_KIND_A1, objects);
}

// The callback gets a head on the stack that points into the vector, so both are valid only during
// the call. The size passed is that of the head; the size of the objects is inside it.
void DeliverA1Objects(std::vector<IVSA1ObjectEx>& objects, const IVSSink& sink)
{
    IVSA1Head head{};
    head.objectKind = VX_IVS_A1_OBJECTS_EX;
    head.objects = objects.data();
    head.objectsSize = SizeInBytes(objects);
    TraceA1Callback(VX_IVS_KIND_A1_EX, &head, head.objectsSize, sink);
    sink.Deliver(VX_IVS_KIND_A1_EX, &head, sizeof head);
}

template <class Record>
int ParseA1Infos(CIVSFieldReader& in, int count, const IVSSink& sink)
{
    std::vector<Record> objects;
    if (!AllocateRecords(objects, count, "ParseIVSTrackA1"))
        return kErrOutOfMemory;
    // Needs no test of Ok: the caller has matched count times object size to the segment length,
    // which ParseIVSTrackEx2 has checked against the data.
    for (Record& object : objects)
        ReadA1Info(in, object);
    DeliverA1Objects(objects, sink);
    return kOk;
}

/// `rest` runs to the end of the block: a segment without objects may give a `length` that does not cover its count.
int ParseIVSTrackA1(ByteSpan rest, int length, const IVSSink& sink)
{
    uint8_t objCount = 0;
    uint8_t objInfoLen = 0;
    CIVSFieldReader in(rest);
    in.Skip(kSegmentHeadSize).Read(objCount, objInfoLen).Skip(2);
    if (objCount == 0) {
        sink.DeliverNothing(VX_IVS_KIND_A1);
        return kOk;
    }
    // Three objects of 24 bytes need a length of 80, as 3 * 24 = 80 - 8. A length below 8 makes
    // the right side negative, which no product matches.
    if (objInfoLen == 0 || objCount * objInfoLen != length - kA1HeadSize) {
        VX_LOG(kLogError, "ParseIVSTrackA1 object data is not enough! objCount = %d, objInfoLen = %d, dataLen = %d\n",
               objCount, objInfoLen, length);
        return kErrIvsTooShort;
    }

    switch (objInfoLen) {
    case kA1InfoSize:
        return ParseA1Infos<IVSA1Object>(in, objCount, sink);
    case kA1InfoExSize:
        return ParseA1Infos<IVSA1ObjectEx>(in, objCount, sink);
    default:
        return kOk; // Sound, but of a layout that has no record.
    }
}

int ParseGroup(CByteReader& reader, const IVSSegmentInfo& segInfo, const IVSSink& sink)
{
    uint32_t groupID = 0;
    uint8_t objCount = 0;
    if (!reader.ReadUInt32(groupID) || !reader.ReadUInt8(objCount) || !reader.Skip(kGroupHeadPadding))
        return kErrBadFormat;
    // An empty group is valid and causes no callback.
    if (objCount == 0)
        return kOk;

    std::vector<IVSObject> objects;
    if (!AllocateRecords(objects, objCount, __func__))
        return kErrOutOfMemory;
    VX_LOG(kLogTrace, "[ParseGroup] Group[%d] contain %d objects \n", groupID, objCount);
    // The group is delivered only once all its objects are decoded, so one bad object drops the
    // whole group. Groups delivered earlier stay delivered.
    for (IVSObject& object : objects) {
        object.segInfo = segInfo;
        object.groupID = groupID;
        if (!ParseIVSObject(reader, object)) {
            VX_LOG(kLogError, "[ParseGroup] IVS format is error\n");
            return kErrBadFormat;
        }
    }
    sink.Deliver(VX_IVS_KIND_OBJECTS, objects);
    return kOk;
}

int ParseIVSCommonObj(ByteSpan segment, const IVSSink& sink)
{
    const void* address = segment.data();
    const int length = static_cast<int>(segment.size());
    // A segment of exactly 32 bytes is refused too, as it has no room for a group.
    const bool tooShort = length <= kCommonHeadSize;
    VX_LOG(tooShort ? kLogError : kLogTrace, "[ParseIVSCommonObj] Enter %p, %d\n", address, length);
    if (tooShort) {
        sink.DeliverNothing(VX_IVS_KIND_OBJECTS);
        return kErrBadParameter;
    }

    IVSSegmentInfo segInfo{};
    CIVSFieldReader head(segment);
    // Type 0x42 gives 2. ParseIVSTrackEx2 has turned away types below 0x40, so this does not wrap.
    segInfo.segmentType = static_cast<uint8_t>(head.Get<uint8_t>() - kFirstSegmentType);
    head.Skip(3).Read(segInfo.groupCount).Skip(7).Read(segInfo.data);
    if (segInfo.groupCount == 0)
        sink.DeliverNothing(VX_IVS_KIND_OBJECTS);

    CByteReader groups(head.Rest());
    // One reader serves all groups, as a group starts where the last object of the previous one
    // ended.
    for (int i = 0; i < segInfo.groupCount; ++i) {
        if (const int result = ParseGroup(groups, segInfo, sink); result != kOk) {
            VX_LOG(kLogError, "[ParseIVSCommonObj] IVS format is error %p, %d\n", address, length);
            return result;
        }
    }
    return kOk;
}

} // namespace

int ParseIVSTrackEx2(ByteSpan block, const IVSSink& sink)
{
    // Four bytes or fewer at the end are ignored, and an empty block succeeds without a callback.
    for (ByteSpan rest = block; rest.size() > kSegmentHeadSize;) {
        uint8_t type = 0;
        uint16_t length = 0;
        CIVSFieldReader(rest).Read(type).Skip(1).Read(length);
        if (type < kFirstSegmentType) {
            VX_LOG(kLogError, "ParseIVSTrackEx2 invailed segment type = {%d, %d}! \n", type, length);
            return kErrIvsTooShort;
        }
        // Makes the later first(length) and subspan(length) valid, and keeps A1 objects within the
        // block.
        if (length > rest.size()) {
            VX_LOG(kLogError, "ParseIVSTrackEx2 segment {%d, %d} runs past the data! \n", type, length);
            return kErrIvsTooShort;
        }

        const int result =
            type == kSegmentTypeA1 ? ParseIVSTrackA1(rest, length, sink) : ParseIVSCommonObj(rest.first(length), sink);
        // An A1 segment without objects may have length 0. The walk would never move past it, so
        // it ends here with that segment's result.
        if (result != kOk || length == 0)
            return result;
        rest = rest.subspan(length);
    }
    return kOk;
}

} // namespace Tovra::Vexil
