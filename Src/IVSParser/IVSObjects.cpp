/*
 * Decodes one object of a group, choosing the layout by its type byte. ParseIVSObject reads the
 * four-byte prefix and passes the object's size on to one of four functions, each of which first
 * checks that the size covers its fixed head. Except for faces, the object's bytes are then cut
 * out of the group in one piece, so the group moves on by the stated size however much the
 * attribute decoders use. After a false result the group may stand in the middle of an object, so
 * the caller has to stop there.
 */
#include "IVSParser/IVSObjects.h"

#include "IVSParser/IVSAttributes.h"
#include "IVSParser/IVSFieldReader.h"
#include "Tools/Log.h"

namespace Tovra::Vexil {
namespace {

// An object's size counts from its type byte, as do these.
constexpr int kSizePrefix = 4;
// The prefix of 4, then an id of 4, one byte and 3 skipped bytes.
constexpr int kObjectHeadSize = 12;
constexpr int kVehicleHeadSize = 20;

// Has to come before any subtraction from objsize, which would otherwise go negative and turn into
// a huge count.
bool HoldsHead(int objsize, int headSize, const char* decoder, const char* kind)
{
    if (objsize < headSize)
        VX_LOG(kLogError, "[%s]%sLen is not allowed.objsize = %d\n", decoder, kind, objsize);
    return objsize >= headSize;
}

bool ParseVehicleObject(CByteReader& group, int objsize, IVSObject& object)
{
    if (!HoldsHead(objsize, kVehicleHeadSize, __func__, "VehicleObject"))
        return false;
    const auto body = group.TakeSpan(objsize - kSizePrefix);
    if (!body)
        return false;

    CIVSFieldReader in(*body);
    in.Read(object.objectId, object.Pos, object.Vailed, object.OperatorType).Skip(2);
    VX_LOG(kLogTrace, "[ParseVehicleObject] Object[%d] Pos[%d,%d,%d,%d] Vailed %d, OperatorType %d \n", object.objectId,
           object.Pos.x, object.Pos.y, object.Pos.xSize, object.Pos.ySize, object.Vailed, object.OperatorType);
    return ParseAttribute(in.Rest(), object.body.attributes);
}

/// A face is reported even when the segment does not hold its data.
bool ParseFaceObject(CByteReader& group, int objsize, IVSObject& object)
{
    if (!HoldsHead(objsize, kObjectHeadSize, __func__, "FaceObject"))
        return false;
    if (!group.ReadUInt32(object.objectId) || !group.ReadUInt8(object.faceHeadByte) || !group.Skip(3))
        return false;
    // An objsize of 20 takes 8 bytes. The result of Take is stored unchecked, which is how a face
    // with missing data still counts as decoded.
    object.faceData = group.Take(objsize - kObjectHeadSize);
    return true;
}

/// Reads the head that signal flows and common objects share, and returns the attribute bytes behind it.
std::optional<ByteSpan> ReadCommonHead(CByteReader& group, int objsize, IVSObject& object)
{
    // Callers have already checked objsize against kObjectHeadSize, so the subtraction leaves at
    // least 8 bytes.
    const auto body = group.TakeSpan(objsize - kSizePrefix);
    if (!body)
        return std::nullopt;
    return CIVSFieldReader(*body).Read(object.objectId, object.OperatorType).Skip(3).Rest();
}

bool ParseSignalFlow(CByteReader& group, int objsize, IVSObject& object)
{
    if (!HoldsHead(objsize, kObjectHeadSize, __func__, "SignalFlow"))
        return false;
    const auto attribute = ReadCommonHead(group, objsize, object);
    // The signal decoder leaves fields alone when data is short, so the flow is cleared first.
    object.body.signalFlow = {};
    return attribute && ParseSignalFlowAttribute8D(*attribute, object.body.signalFlow);
}

bool ParseCommonObject(CByteReader& group, int objsize, IVSObject& object)
{
    if (!HoldsHead(objsize, kObjectHeadSize, __func__, "CommonObject"))
        return false;
    const auto attributes = ReadCommonHead(group, objsize, object);
    return attributes && ParseAttribute(*attributes, object.body.attributes);
}

} // namespace

bool ParseIVSObject(CByteReader& group, IVSObject& object)
{
    uint16_t objsize = 0;
    if (!group.ReadUInt8(object.objectType) || !group.Skip(1) || !group.ReadUInt16(objsize))
        return false;

    switch (object.objectType) {
    case VX_IVS_OBJECT_VEHICLE:
    case VX_IVS_OBJECT_VEHICLE_ALT:
        return ParseVehicleObject(group, objsize, object);
    case VX_IVS_OBJECT_FACE:
        return ParseFaceObject(group, objsize, object);
    case VX_IVS_OBJECT_SIGNAL_FLOW:
        return ParseSignalFlow(group, objsize, object);
    // Any type not named above is read as a common object.
    default:
        return ParseCommonObject(group, objsize, object);
    }
}

} // namespace Tovra::Vexil
