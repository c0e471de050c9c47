// The flat layouts: track blocks and scene blocks.

#include "IVSParser/IVSFieldReader.h"
#include "IVSParser/IVSParser.h"
#include "Records/Codes.h"

#include <algorithm>

namespace Tovra::Vexil {
namespace {

// Decodes three binary layouts into vectors of records and hands each finished vector to the sink
// in a single Deliver call. The two track parsers read a block head, check its version and then
// read the objects one after another through a shared CIVSFieldReader, whose position carries from
// object to object. The scene parser has no head to go by and derives its count from the block's
// length. An error return comes before Deliver, so the sink gets nothing from a rejected block.
constexpr int kVersionPlain = 1;
constexpr int kVersionWithExtensions = 2;
constexpr int kMaxExtendedObjects = 200;
// The two track parsers compare with this differently: type 4 gives typeIsNot3 true in
// ParseIVSTrack but typeIsBelow3 false in ParseIVSTrackEx.
constexpr int kFlaggedObjectType = 3;

constexpr int kMinSceneBlockSize = 8;
constexpr int kSceneSize = 144;
constexpr int kMaxScenes = 512;

struct BlockHead {
    uint16_t version = 0;
    uint8_t objectCount = 0;
    uint8_t blockByte = 0;
};

struct ObjectHead {
    uint32_t id = 0;
    uint8_t type = 0;
    uint8_t pointCount = 0;
    uint8_t byte6 = 0;
    uint8_t extraWords = 0;
    uint8_t byte10 = 0;
    uint8_t byte11 = 0;

    // Bounds the count that ReadObject passes to first(), which must not exceed the caller's point
    // array.
    int StoredPoints() const { return std::min<int>(pointCount, VX_IVS_MAX_TRACK_POINTS); }
};

int ReportShortData(const char* decoder, ByteSpan block)
{
    VX_LOG(kLogError, "[%s] data is not enough! %d\n", decoder, static_cast<int>(block.size()));
    return kErrIvsTooShort;
}

// Does not report a failed read itself; the caller must check Ok() before it uses the head.
BlockHead ReadBlockHead(CIVSFieldReader& in)
{
    BlockHead head;
    in.Read(head.version, head.objectCount, head.blockByte);
    return head;
}

/// The next object follows the tenth point, however many this one declares.
ObjectHead ReadObject(CIVSFieldReader& in, std::span<IVSRect> points)
{
    ObjectHead head;
    // The order of the arguments is the layout: 4 + 4 × 1 bytes, 2 skipped, then 2 more, 12 in
    // all.
    in.Read(head.id, head.type, head.pointCount, head.byte6, head.extraWords).Skip(2).Read(head.byte10, head.byte11);
    // The extra words lie between head and points and are passed over: extraWords 2 skips 8 bytes.
    in.Skip(head.extraWords * sizeof(uint32_t)).Read(points.first(head.StoredPoints()));
    return head;
}

void ReadExtendedObject(CIVSFieldReader& in, IVSTrackObjectEx& object)
{
    const ObjectHead head = ReadObject(in, object.points);
    object.objectId = head.id;
    object.objectType = head.type;
    object.typeIsBelow3 = head.type < kFlaggedObjectType;
    object.pointCount = head.StoredPoints();
    object.headByte6 = head.byte6;
    object.headByte10 = head.byte10;
    object.headByte11 = head.byte11;
    // Marks the object as having no extension until ApplyExtensions replaces the whole struct.
    object.extension.word1 = VX_IVS_NO_EXTENSION;
}

/// Extensions are optional: a damaged one ends the list and costs no object.
void ApplyExtensions(ByteSpan list, std::span<IVSTrackObjectEx> objects)
{
    for (;;) {
        // Begins afresh for each entry, so that nothing carries over from the one before.
        IVSTrackExtension exInfo{};
        uint32_t objectId = 0;
        CIVSFieldReader in(list);
        in.Read(exInfo.length, objectId, exInfo.word1, exInfo.word2, exInfo.word3, exInfo.bytes, exInfo.words,
                exInfo.value);
        // A zero length would repeat the same entry forever, and one beyond the list would make
        // subspan() invalid.
        if (!in.Ok() || exInfo.length == 0 || exInfo.length > list.size())
            return;

        // There is no early exit, so objects that share an id all get the extension; of several
        // entries for one id, the last wins.
        for (IVSTrackObjectEx& object : objects) {
            if (object.objectId == objectId)
                object.extension = exInfo;
        }
        // Moves on by the declared length, not by the bytes read, so an entry may be longer than
        // the fields known here.
        list = list.subspan(exInfo.length);
    }
}

void ReadScene(ByteSpan bytes, IVSSceneInfo& scene)
{
    CIVSFieldReader in(bytes);
    in.Read(scene.value, scene.words, scene.data, scene.bytes);
    // Clamped before the span is built, so that the read stays inside scene.points.
    scene.pointCount = std::min<uint8_t>(in.Get<uint8_t>(), VX_IVS_MAX_SCENE_POINTS);
    in.Skip(3).Read(std::span(scene.points, scene.pointCount));
}

} // namespace

int ParseIVSTrack(ByteSpan block, const IVSSink& sink)
{
    CIVSFieldReader in(block);
    const BlockHead blockHead = ReadBlockHead(in);
    if (!in.Ok())
        return ReportShortData(__func__, block);
    if (blockHead.version != kVersionPlain) {
        VX_LOG(kLogError, "[ParseIVSTrack] version is invailed! version %d.\n", blockHead.version);
        return kErrIvsVersion;
    }

    std::vector<IVSTrackObject> objects;
    if (!AllocateRecords(objects, blockHead.objectCount, __func__))
        return kErrOutOfMemory;
    for (IVSTrackObject& object : objects) {
        const ObjectHead head = ReadObject(in, object.points);
        object.objectId = head.id;
        object.typeIsNot3 = head.type != kFlaggedObjectType;
        object.pointCount = head.pointCount;
    }
    // One check after the loop covers every object: a block that ends early is rejected whole.
    if (!in.Ok())
        return ReportShortData(__func__, block);

    sink.Deliver(VX_IVS_KIND_TRACK, objects);
    return kOk;
}

int ParseIVSTrackEx(ByteSpan block, const IVSSink& sink)
{
    CIVSFieldReader in(block);
    const BlockHead head = ReadBlockHead(in);
    if (!in.Ok())
        return ReportShortData(__func__, block);
    if (head.version != kVersionPlain && head.version != kVersionWithExtensions) {
        VX_LOG(kLogError, "[ParseIVSTrackEx] version is invailed! version = %d\n", head.version);
        return kErrIvsVersion;
    }
    VX_LOG(kLogTrace, "[ParseIVSTrackEx] nIvsObjNum = %d \n", head.objectCount);
    // The count is a single byte, so this rejects 201 to 255.
    if (head.objectCount > kMaxExtendedObjects) {
        VX_LOG(kLogError, "[ParseIVSTrackEx] too many objects! nIvsObjNum = %d\n", head.objectCount);
        return kErrIvsObjectCount;
    }

    std::vector<IVSTrackObjectEx> objects;
    if (!AllocateRecords(objects, head.objectCount, __func__))
        return kErrOutOfMemory;
    for (int i = 0; i < head.objectCount; ++i) {
        objects[i].index = i;
        // Copied into each object because the block head itself is not delivered.
        objects[i].blockByte = head.blockByte;
        ReadExtendedObject(in, objects[i]);
    }
    if (!in.Ok())
        return ReportShortData(__func__, block);

    // Only version 2 has its remaining bytes read as extensions; in version 1 they are ignored.
    if (head.version == kVersionWithExtensions && !objects.empty()) {
        VX_LOG(kLogTrace, "[ParseIVSTrackEx] parse Track Extension \n");
        ApplyExtensions(in.Rest(), objects);
    }
    sink.Deliver(VX_IVS_KIND_TRACK_EX, objects);
    return kOk;
}

int ParseIVSTrackEx3(ByteSpan block, const IVSSink& sink)
{
    const int length = static_cast<int>(block.size());
    if (length < kMinSceneBlockSize) {
        VX_LOG(kLogError, "[ParseIVSTrackEx3] data is not enough! len =  %d\n", length);
        return kErrIvsTooShort;
    }
    // Rounds down: 300 bytes give 2 scenes and the last 12 are ignored, while 8 to 143 bytes give
    // 0 and are refused below.
    const int count = length / kSceneSize;
    if (count < 1 || count > kMaxScenes) {
        VX_LOG(kLogError, "[ParseIVSTrackEx3] scene_points is not allowed! nIvsObjNum =  %d\n", count);
        return kErrIvsTooShort;
    }

    std::vector<IVSSceneInfo> scenes;
    if (!AllocateRecords(scenes, count, __func__))
        return kErrOutOfMemory;
    CIVSFieldReader in(block);
    // The count came from the length, so each Take finds its full 144 bytes.
    for (IVSSceneInfo& scene : scenes)
        ReadScene(in.Take(kSceneSize), scene);

    sink.Deliver(VX_IVS_KIND_SCENES, scenes);
    return kOk;
}

} // namespace Tovra::Vexil
