/*
 * Turns the type-length-value list of an object into the fields of IVSAttributes, and the single
 * 0x8D attribute into a list of signals. ParseAttribute cuts the list into items; DecodeAttribute
 * looks the type up in kDecoders and hands the item's data to the matching function, which pulls
 * fields in wire order through a CAttributeReader. Data that ends early is mostly tolerated:
 * fields that do not fit keep the values they had. A count too large for its array, or an
 * incomplete 0x86, makes the function return false, and that ends the whole list.
 */
#include "IVSParser/IVSAttributes.h"

#include "IVSParser/IVSFieldReader.h"
#include "Tools/Log.h"

#include <algorithm>
#include <string>

namespace Tovra::Vexil {
namespace {

constexpr int kAttributeHeadSize = 2;
constexpr int kAttributeAlignment = 4;
constexpr int kSignalFlowAttribute = 0x8D;
constexpr int kMaxTrackPoints = 31; // One fewer than the record has room for.

// Integer fields widen to 64 bits here, so one overload serves the different widths that Field and
// Entry pass in.
std::string Describe(int64_t value)
{
    return std::to_string(value);
}

std::string Describe(IVSPoint point)
{
    return Describe(point.x) + ',' + Describe(point.y);
}

// Goes through the point overload twice: position 10,20 with sizes 30 and 40 becomes
// "10,20,30,40".
std::string Describe(IVSRect rect)
{
    return Describe(IVSPoint{rect.x, rect.y}) + ',' + Describe(IVSPoint{rect.xSize, rect.ySize});
}

/// Reads the data of one attribute and traces its fields by name.
class CAttributeReader : public CIVSFieldReader {
public:
    CAttributeReader(int type, ByteSpan data) : CIVSFieldReader(data), m_type(type) {}

    // Traces even when the read did not succeed; the line then shows the value the field already
    // had. The field's type decides how many bytes are consumed, so changing a type in the record
    // shifts all fields read after it.
    template <class T>
    void Field(const char* name, T& field)
    {
        Read(field);
        Trace(name, field);
    }

    // Unlike Field, leaves no trace line for an entry that does not fit.
    template <class T>
    void Entry(const char* name, size_t index, T& entry)
    {
        if (Read(entry).Ok())
            VX_LOG(kLogTrace, "[ParseAttribute%X] %s[%zu] = %s \n", m_type, name, index, Describe(entry).c_str());
    }

    // Stops at the first entry that does not fit, or when the array is full. Entries beyond Room
    // are left unread, so whatever is read next would start at them; callers with more data to
    // come have to rule that out first.
    template <class T, size_t Room>
    void Entries(const char* name, T (&entries)[Room], size_t count)
    {
        for (size_t i = 0; i < std::min(count, Room) && Ok(); ++i)
            Entry(name, i, entries[i]);
    }

    /// A byte with the driver's state in bits 2 and 3 and the passenger's in bits 0 and 1.
    void SeatStates(const char* mainName, uint8_t& main, const char* coName, uint8_t& co)
    {
        // Get gives 0 when no byte is left, hence the test of Ok before storing: both fields then
        // keep their values. A byte of 0x09 (binary 1001) gives main 2 and co 1.
        if (const auto states = Get<uint8_t>(); Ok()) {
            main = states >> 2 & 3;
            co = states & 3;
        }
        Trace(mainName, main);
        Trace(coName, co);
    }

    /// A text is copied whole or not at all.
    void Text(const char* name, std::span<char> room, size_t length)
    {
        // The bytes are taken before the length is compared with the room, so a text that is too
        // long is still stepped over and the next field starts in the right place. No terminator
        // is added, which is why the trace passes the length along.
        const ByteSpan text = Take(length);
        if (!Ok() || length > room.size())
            return;
        std::copy(text.begin(), text.end(), room.begin());
        VX_LOG(kLogTrace, "[ParseAttribute%X] %s = %.*s \n", m_type, name, static_cast<int>(length), room.data());
    }

private:
    template <class T>
    void Trace(const char* name, T value) const
    {
        VX_LOG(kLogTrace, "[ParseAttribute%X] %s = %s \n", m_type, name, Describe(value).c_str());
    }

    int m_type;
};

// The order of the calls is the wire layout, and skipped bytes are part of it. The result is true
// even for short data, as an attribute may end before its last fields.
bool ParseAttribute80(CAttributeReader& in, IVSAttributes& attributes)
{
    IVSVehicleAttribute& vehicle = attributes.vehicle;
    in.Field("colorVailed", vehicle.colorVailed);
    in.Field("carModel", vehicle.carModel);
    in.Field("color_r", vehicle.color_r);
    in.Field("color_g", vehicle.color_g);
    in.Field("color_b", vehicle.color_b);
    in.Field("color_a", vehicle.color_a);
    in.Field("brand", vehicle.brand);
    in.Field("subbrand", vehicle.subbrand);
    in.Field("year", vehicle.year);
    in.Field("nReliabilityOfVehicleBodyDetection", vehicle.nReliabilityOfVehicleBodyDetection);
    in.Skip(1);
    in.Field("windowPosition", vehicle.windowPosition);
    return true;
}

bool ParseAttribute81(CAttributeReader& in, IVSAttributes& attributes)
{
    IVSOccupantsAttribute& occupants = attributes.occupants;
    in.Field("mainPosition", occupants.mainPosition);
    in.Field("coPosition", occupants.coPosition);
    in.SeatStates("mainSafetyBelt", occupants.mainSafetyBelt, "coSafetyBelt", occupants.coSafetyBelt);
    in.SeatStates("mainSunvisor", occupants.mainSunvisor, "coSunvisor", occupants.coSunvisor);
    return true;
}

bool ParseAttribute82(CAttributeReader& in, IVSAttributes& attributes)
{
    IVSPlateTextAttribute& text = attributes.plateText;
    in.Field("plateEncode", text.plateEncode);
    in.Field("plateInfoLen", text.plateInfoLen);
    // The length comes from the field just read. If that read failed, the reader takes nothing
    // more, whatever plateInfoLen holds.
    in.Text("plateInfo", text.plateInfo, text.plateInfoLen);
    return true;
}

bool ParseAttribute83(CAttributeReader& in, IVSAttributes& attributes)
{
    IVSPlateAttribute& plate = attributes.plate;
    in.Field("colorVailed", plate.colorVailed);
    in.Field("color", plate.color);
    // A text of fixed width: length and room are equal, so only missing data can keep it from
    // being copied.
    in.Text("strCompany", plate.strCompany, sizeof plate.strCompany);
    in.Field("plateType", plate.plateType);
    in.Skip(1);
    in.Field("plateWidth", plate.plateWidth);
    return true;
}

bool ParseAttribute84(CAttributeReader& in, IVSAttributes& attributes)
{
    IVSTrackAttribute& track = attributes.track;
    in.Field("fatherCount", track.fatherCount);
    in.Field("pointCount", track.pointCount);
    in.Field("trackType", track.trackType);
    in.Skip(3);
    // Checked before either list is read. Returning false gives up the rest of the attribute list
    // too, while the fields read so far stay in the record.
    if (track.pointCount > kMaxTrackPoints) {
        VX_LOG(kLogTrace,
               "[ParseAttribute84] arrtibute84.pointCount is not corret ,attr.arrtibute84.pointCount = %d \n",
               track.pointCount);
        return false;
    }
    // No attribute is long enough to fill fatherIds, so a larger count runs out of data before the points.
    in.Entries("fatherIds", track.fatherIds, track.fatherCount);
    // The count is at most 31 by now, so it is the data and not the array that can cut this list
    // short.
    in.Entries("points", track.points, track.pointCount);
    return true;
}

bool ParseAttribute85(CAttributeReader& in, IVSAttributes& attributes)
{
    IVSColorsAttribute& colors = attributes.colors;
    in.Field("colorSpace", colors.colorSpace);
    in.Field("mainColorCount", colors.mainColorCount);
    if (colors.mainColorCount > std::size(colors.mainColors)) {
        VX_LOG(kLogTrace, "[ParseAttribute85] too many colours, mainColorCount = %d \n", colors.mainColorCount);
        return false;
    }
    // Rectangle and colour alternate on the wire, so Entries, which reads one array in a row, does
    // not fit here. Once data runs out, the remaining calls change nothing.
    for (size_t i = 0; i < colors.mainColorCount; ++i) {
        in.Entry("mainColRect", i, colors.mainColors[i].mainColRect);
        in.Entry("mainColor", i, colors.mainColors[i].mainColor);
    }
    return true;
}

/// The one attribute that has to be complete.
bool ParseAttribute86(CAttributeReader& in, IVSAttributes& attributes)
{
    IVSSpeedAttribute& speed = attributes.speed;
    in.Skip(1);
    in.Field("speedType", speed.speedType);
    in.Field("speed", speed.speed);
    in.Field("speedX", speed.speedX);
    in.Field("speedY", speed.speedY);
    // Ok covers the whole run of reads, so even the two trailing bytes must be present. A shorter
    // attribute makes ParseAttribute return false.
    return in.Skip(2).Ok();
}

bool ParseAttribute87(CAttributeReader& in, IVSAttributes& attributes)
{
    // With the type and length bytes, this puts the point four bytes from the start of the
    // attribute.
    in.Skip(2);
    in.Field("trackPoint", attributes.trackPoint);
    return true;
}

bool ParseAttribute88(CAttributeReader& in, IVSAttributes& attributes)
{
    IVSPersonAttribute& person = attributes.person;
    in.Field("age", person.age);
    in.Field("sex", person.sex);
    in.Field("face", person.face);
    in.Field("glass", person.glass);
    in.Field("hat", person.hat);
    in.Field("call", person.call);
    in.Field("backPack", person.backPack);
    in.Field("umbrella", person.umbrella);
    // Goes past Field, so this one is read but not traced.
    in.Read(person.extra);
    return true;
}

bool ParseAttribute89(CAttributeReader& in, IVSAttributes& attributes)
{
    IVSFaceAttribute& face = attributes.face;
    in.Field("yawAngle", face.yawAngle);
    in.Field("rollAngle", face.rollAngle);
    in.Field("pitchAngle", face.pitchAngle);
    in.Field("lEyePos", face.lEyePos);
    in.Field("rEyePos", face.rEyePos);
    in.Field("nosePos", face.nosePos);
    in.Field("lMouthPos", face.lMouthPos);
    in.Field("rMouthPos", face.rMouthPos);
    in.Field("posCount", face.posCount);
    in.Skip(3);
    // The fixed fields above are already stored when this refuses the attribute.
    if (face.posCount > std::size(face.feature)) {
        VX_LOG(kLogTrace, "[ParseAttribute89] too many features, posCount = %d \n", face.posCount);
        return false;
    }
    in.Entries("feature", face.feature, face.posCount);
    return true;
}

bool ParseAttribute8C(CAttributeReader& in, IVSAttributes& attributes)
{
    IVSAccessoriesAttribute& seen = attributes.accessories;
    in.Skip(1);
    in.Field("car_hanging_accessoryCount", seen.car_hanging_accessoryCount);
    in.Field("tissue_boxCount", seen.tissue_boxCount);
    in.Field("sun_visorCount", seen.sun_visorCount);
    in.Field("annual_inspection_standardCount", seen.annual_inspection_standardCount);
    in.Skip(6);
    // The four lists follow one another without separators. A count beyond its array would leave
    // entries behind that the next list would take for its own, so all counts are checked before
    // the first list is read.
    if (seen.car_hanging_accessoryCount > std::size(seen.car_hanging_accessoryPos) ||
        seen.tissue_boxCount > std::size(seen.tissue_boxPos) || seen.sun_visorCount > std::size(seen.sun_visorPos) ||
        seen.annual_inspection_standardCount > std::size(seen.annual_inspection_standardPos))
        return false;

    in.Entries("car_hanging_accessoryPos", seen.car_hanging_accessoryPos, seen.car_hanging_accessoryCount);
    in.Entries("tissue_boxPos", seen.tissue_boxPos, seen.tissue_boxCount);
    in.Entries("sun_visorPos", seen.sun_visorPos, seen.sun_visorCount);
    in.Entries("annual_inspection_standardPos", seen.annual_inspection_standardPos,
               seen.annual_inspection_standardCount);
    return true;
}

bool ParseAttribute8E(CAttributeReader& in, IVSAttributes& attributes)
{
    IVSNameAttribute& name = attributes.name;
    in.Field("name_codec_format", name.name_codec_format);
    in.Field("name_lenth", name.name_lenth);
    // The bytes are copied as they are; name_codec_format is only stored, and does not affect the
    // copy.
    in.Text("nameData", name.nameData, name.name_lenth);
    return true;
}

bool ParseAttribute90(CAttributeReader& in, IVSAttributes& attributes)
{
    in.Skip(2);
    in.Field("m_QueuingTime", attributes.m_QueuingTime);
    return true;
}

// Ties an attribute type to its bit in attrFlags and to the function that decodes its data.
struct AttributeDecoder {
    uint8_t type;
    uint32_t flag;
    bool (*parse)(CAttributeReader&, IVSAttributes&);
};

// To support another type, add a row here. 0x8D has none: in a list it is stepped over, and
// ParseSignalFlowAttribute8D decodes it for signal flows.
constexpr AttributeDecoder kDecoders[] = {
    {0x80, VX_IVS_ATTR_VEHICLE, ParseAttribute80},      {0x81, VX_IVS_ATTR_OCCUPANTS, ParseAttribute81},
    {0x82, VX_IVS_ATTR_PLATE_TEXT, ParseAttribute82},   {0x83, VX_IVS_ATTR_PLATE, ParseAttribute83},
    {0x84, VX_IVS_ATTR_TRACK, ParseAttribute84},        {0x85, VX_IVS_ATTR_COLORS, ParseAttribute85},
    {0x86, VX_IVS_ATTR_SPEED, ParseAttribute86},        {0x87, VX_IVS_ATTR_TRACK_POINT, ParseAttribute87},
    {0x88, VX_IVS_ATTR_PERSON, ParseAttribute88},       {0x89, VX_IVS_ATTR_FACE, ParseAttribute89},
    {0x8C, VX_IVS_ATTR_ACCESSORIES, ParseAttribute8C},  {0x8E, VX_IVS_ATTR_NAME, ParseAttribute8E},
    {0x90, VX_IVS_ATTR_QUEUING_TIME, ParseAttribute90},
};

/// An unknown type is no fault: its data is stepped over.
bool DecodeAttribute(uint8_t type, ByteSpan data, IVSAttributes& attributes)
{
    const auto* decoder = std::ranges::find(kDecoders, type, &AttributeDecoder::type);
    if (decoder == std::end(kDecoders))
        return true;
    // Set before parsing, so the flag tells that the attribute was met, not that all its fields
    // were there or that parsing succeeded.
    attributes.attrFlags |= decoder->flag;
    CAttributeReader in(type, data);
    return decoder->parse(in, attributes);
}

/// The length counts the type and length bytes too.
bool CheckAttributeLength(int attrtype, int attrtypeDataLen)
{
    // Zero needs its own test, since it is a multiple of four as well. What passes is at least 4,
    // so taking off the two head bytes cannot go below zero.
    if (attrtypeDataLen != 0 && attrtypeDataLen % kAttributeAlignment == 0)
        return true;
    VX_LOG(kLogError, "[ParseAttribute] attrtype len is wrong. attrtype = %d ,attrtypeDataLen = %d\n", attrtype,
           attrtypeDataLen);
    return false;
}

} // namespace

bool ParseAttribute(ByteSpan list, IVSAttributes& attributes)
{
    CByteReader reader(list);
    uint8_t attrtype = 0;
    uint8_t attrtypeDataLen = 0;
    // The list ends where a type or length byte can no longer be read, so an empty list is valid
    // and a single byte left over is ignored.
    while (reader.ReadUInt8(attrtype) && reader.ReadUInt8(attrtypeDataLen)) {
        if (!CheckAttributeLength(attrtype, attrtypeDataLen))
            return false;
        // A length of 8 leaves 6 data bytes. The decoder gets just these, so it cannot read into
        // the next attribute, and what it leaves unread does not shift the list.
        const auto data = reader.TakeSpan(attrtypeDataLen - kAttributeHeadSize);
        if (!data) {
            VX_LOG(kLogError, "[ParseAttribute] pAttributeData is null.\n");
            return false;
        }
        if (!DecodeAttribute(attrtype, *data, attributes))
            return false;
    }
    return true;
}

bool ParseSignalFlowAttribute8D(ByteSpan bytes, IVSSignalFlow& flow)
{
    CIVSFieldReader in(bytes);
    // The type is read before the length because || evaluates from left to right. Missing bytes
    // read as 0, which fails either test, so input of fewer than two bytes is refused here.
    if (in.Get<uint8_t>() != kSignalFlowAttribute || !CheckAttributeLength(kSignalFlowAttribute, in.Get<uint8_t>()))
        return false;
    in.Read(flow.signalCount).Skip(1);
    if (flow.signalCount == 0 || flow.signalCount > std::size(flow.signalList))
        return false;

    // There is no test of Ok: signals that the data does not reach keep their values, which are
    // zero when the caller has cleared the flow.
    for (IVSSignal& signal : std::span(flow.signalList, flow.signalCount))
        in.Read(signal.bytes, signal.value, signal.words, signal.signedWords);
    return true;
}

} // namespace Tovra::Vexil
