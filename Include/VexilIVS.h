/*
 * IVS (intelligent video analysis) metadata: VX_ParseIVS and the records that it delivers. Vexil.h includes this file.
 *
 * Reserved members, unused array places and fields that a block does not reach are 0. Numbered members (`value1`,
 * `word2`...) are passed on in the order of the wire; their meaning is the device's.
 *
 * A count marked WIRE COUNT is what the device declared. The array beside it may hold fewer entries, and may even have
 * less room: limit the count to the size of the array before using it.
 */
#ifndef VEXIL_IVS_H
#define VEXIL_IVS_H

#include "VexilCodes.h"
#include "VexilExport.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/** The layout of a block. */
enum VX_IVS_PARSE_TYPE {
    VX_IVS_PARSE_TRACK = 0,    /**< Gives VX_IVS_KIND_TRACK. */
    VX_IVS_PARSE_TRACK_EX = 1, /**< Gives VX_IVS_KIND_TRACK_EX. */
    VX_IVS_PARSE_SEGMENTS = 2, /**< Gives VX_IVS_KIND_OBJECTS, VX_IVS_KIND_A1 and VX_IVS_KIND_A1_EX. */
    VX_IVS_PARSE_SCENES = 3,   /**< Gives VX_IVS_KIND_SCENES. */
    VX_IVS_PARSE_TRAFFIC = 21  /**< Gives VX_IVS_KIND_TRAFFIC. */
};

/** What the `records` of a callback are. */
enum VX_IVS_KIND {
    VX_IVS_KIND_TRACK = 0,    /**< The IVSTrackObject array of a block. */
    VX_IVS_KIND_TRACK_EX = 1, /**< The IVSTrackObjectEx array of a block. */
    VX_IVS_KIND_SCENES = 3,   /**< The IVSSceneInfo array of a block. */
    VX_IVS_KIND_OBJECTS = 64, /**< The IVSObject array of a group. */
    VX_IVS_KIND_A1 = 161,     /**< The IVSA1Object array of a segment. */
    VX_IVS_KIND_A1_EX = 162,  /**< One IVSA1Head for a segment. */
    VX_IVS_KIND_TRAFFIC = 177 /**< The IVSTrafficInfo array of a block. */
};

/** Coordinates are copied bit for bit: cast them to int16_t for a device that sends signed ones. */
typedef struct IVSPoint {
    uint16_t x;
    uint16_t y;
} IVSPoint;

typedef struct IVSRect {
    uint16_t x;
    uint16_t y;
    uint16_t xSize;
    uint16_t ySize;
} IVSRect;

/* ---- Tracks and scenes ---- */

enum { VX_IVS_MAX_TRACK_POINTS = 10, VX_IVS_MAX_SCENE_POINTS = 16, VX_IVS_NO_EXTENSION = 0xFFFF };

typedef struct IVSTrackObject {
    uint32_t objectId;
    int32_t typeIsNot3; /**< 0 for an object of type 3, else 1. */
    IVSRect points[VX_IVS_MAX_TRACK_POINTS];
    int32_t pointCount; /**< WIRE COUNT, up to 255. */
} IVSTrackObject;

/** What a block of version 2 adds to an object. */
typedef struct IVSTrackExtension {
    uint16_t length; /**< Its size on the wire; 0 when the object has none. */
    uint16_t word1;  /**< VX_IVS_NO_EXTENSION when the object has none. */
    uint16_t word2;
    uint16_t word3;
    uint8_t bytes[2];
    uint16_t words[5];
    uint32_t value;
} IVSTrackExtension;

typedef struct IVSTrackObjectEx {
    int32_t headByte10; /**< headByte6, 10 and 11: those bytes of the object's head. */
    uint32_t objectId;
    int32_t typeIsBelow3; /**< 1 for the object types 0 to 2, else 0. */
    IVSRect points[VX_IVS_MAX_TRACK_POINTS];
    int32_t pointCount; /**< The points that the array holds. */
    int32_t objectType;
    int32_t index;     /**< Place in the block, from 0. */
    uint8_t blockByte; /**< Byte 3 of the block, the same for all its objects. */
    uint8_t headByte6;
    uint8_t headByte11;
    uint8_t reserved1;
    IVSTrackExtension extension;
    uint8_t reserved2[100];
} IVSTrackObjectEx;

typedef struct IVSSceneInfo {
    uint32_t value;
    uint16_t words[2];
    uint8_t data[64];
    uint8_t bytes[4];
    uint8_t pointCount; /**< The points that the array holds. */
    uint8_t reserved[3];
    IVSPoint points[VX_IVS_MAX_SCENE_POINTS];
} IVSSceneInfo;

/* ---- Segments of type 0xA1 ---- */

typedef struct IVSA1Object {
    uint8_t bytes[2];
    uint8_t reserved[2];
    uint16_t words[4];
    uint32_t values[3];
} IVSA1Object;

typedef struct IVSA1ObjectEx {
    IVSA1Object base;
    uint8_t bytes[2];
    uint16_t word;
    uint8_t data[3][10];
    uint8_t reserved[2];
} IVSA1ObjectEx;

enum { VX_IVS_A1_OBJECTS_EX = 1 };

typedef struct IVSA1Head {
    int32_t objectKind; /**< Always VX_IVS_A1_OBJECTS_EX. */
    uint32_t reserved1;
    const IVSA1ObjectEx* objects;
    int32_t objectsSize; /**< In bytes. */
    uint32_t reserved2;
} IVSA1Head;

/* ---- Grouped objects and their attributes ---- */

/** `objectType`. Every other value is a common object. */
enum VX_IVS_OBJECT_TYPE {
    VX_IVS_OBJECT_VEHICLE = 2,
    VX_IVS_OBJECT_VEHICLE_ALT = 5,
    VX_IVS_OBJECT_FACE = 15,
    VX_IVS_OBJECT_SIGNAL_FLOW = 18
};

/** `attrFlags`: the attribute of wire type 0x80 + n sets bit n. */
enum VX_IVS_ATTRIBUTE {
    VX_IVS_ATTR_VEHICLE = 0x1,
    VX_IVS_ATTR_OCCUPANTS = 0x2,
    VX_IVS_ATTR_PLATE_TEXT = 0x4,
    VX_IVS_ATTR_PLATE = 0x8,
    VX_IVS_ATTR_TRACK = 0x10,
    VX_IVS_ATTR_COLORS = 0x20,
    VX_IVS_ATTR_SPEED = 0x40,
    VX_IVS_ATTR_TRACK_POINT = 0x80,
    VX_IVS_ATTR_PERSON = 0x100,
    VX_IVS_ATTR_FACE = 0x200,
    VX_IVS_ATTR_ACCESSORIES = 0x1000,
    VX_IVS_ATTR_NAME = 0x4000,
    VX_IVS_ATTR_QUEUING_TIME = 0x10000
};

typedef struct IVSVehicleAttribute {
    uint8_t colorVailed; /**< Whether the colour is valid. */
    uint8_t carModel;
    uint16_t brand;
    uint8_t color_r;
    uint8_t color_g;
    uint8_t color_b;
    uint8_t color_a;
    uint16_t subbrand;
    uint16_t year;
    IVSRect windowPosition;
    uint8_t nReliabilityOfVehicleBodyDetection;
    uint8_t reserved[43];
} IVSVehicleAttribute;

/** The driver ("main") and the front passenger ("co"). The four states are 0 to 3. */
typedef struct IVSOccupantsAttribute {
    IVSRect mainPosition;
    IVSRect coPosition;
    uint8_t mainSafetyBelt;
    uint8_t coSafetyBelt;
    uint8_t mainSunvisor;
    uint8_t coSunvisor;
    uint8_t reserved[44];
} IVSOccupantsAttribute;

typedef struct IVSPlateTextAttribute {
    uint8_t plateEncode;
    uint8_t plateInfoLen; /**< WIRE COUNT, up to 255. A text that is too long or incomplete is left out. */
    uint8_t reserved[2];
    char plateInfo[252];
} IVSPlateTextAttribute;

typedef struct IVSPlateAttribute {
    uint8_t colorVailed; /**< Whether the colour is valid. */
    uint8_t reserved1[3];
    uint32_t color;
    char strCompany[4]; /**< Not terminated. */
    uint16_t plateType;
    uint16_t plateWidth;
    uint8_t reserved2[48];
} IVSPlateAttribute;

typedef struct IVSTrackAttribute {
    uint8_t fatherCount; /**< WIRE COUNT, up to 255. */
    uint8_t pointCount;  /**< WIRE COUNT, up to 31. */
    uint8_t trackType;
    uint8_t reserved;
    IVSRect points[32];
    uint32_t fatherIds[63];
} IVSTrackAttribute;

typedef struct IVSMainColor {
    IVSRect mainColRect;
    uint32_t mainColor;
} IVSMainColor;

typedef struct IVSColorsAttribute {
    uint8_t colorSpace;
    uint8_t mainColorCount; /**< WIRE COUNT, up to 21. */
    uint8_t reserved[2];
    IVSMainColor mainColors[21];
} IVSColorsAttribute;

typedef struct IVSSpeedAttribute {
    uint8_t speedType;
    uint8_t reserved1;
    uint16_t speed;
    uint16_t speedX;
    uint16_t speedY;
    uint8_t reserved2[56];
} IVSSpeedAttribute;

typedef struct IVSPersonAttribute {
    uint8_t age;
    uint8_t sex;
    uint8_t face;
    uint8_t glass;
    uint8_t hat;
    uint8_t call;
    uint8_t backPack;
    uint8_t umbrella;
    uint8_t extra;
    uint8_t reserved[55];
} IVSPersonAttribute;

typedef struct IVSFaceAttribute {
    uint8_t posCount; /**< WIRE COUNT of `feature`, up to 56. */
    uint8_t reserved1;
    int16_t yawAngle;
    int16_t rollAngle;
    int16_t pitchAngle;
    IVSPoint lEyePos;
    IVSPoint rEyePos;
    IVSPoint nosePos;
    IVSPoint lMouthPos;
    IVSPoint rMouthPos;
    uint32_t feature[56];
    uint8_t reserved2[4];
} IVSFaceAttribute;

/** What is seen behind a windscreen. Each count is a WIRE COUNT, up to the size of its array. */
typedef struct IVSAccessoriesAttribute {
    uint8_t car_hanging_accessoryCount;
    uint8_t tissue_boxCount;
    uint8_t sun_visorCount;
    uint8_t annual_inspection_standardCount;
    IVSRect car_hanging_accessoryPos[4];
    IVSRect tissue_boxPos[4];
    IVSRect sun_visorPos[4];
    IVSRect annual_inspection_standardPos[8];
    uint8_t reserved[92];
} IVSAccessoriesAttribute;

typedef struct IVSNameAttribute {
    uint8_t name_codec_format;
    uint8_t name_lenth; /**< WIRE COUNT, up to 255. A name that is too long or incomplete is left out. */
    char nameData[28];
    uint8_t reserved[2];
} IVSNameAttribute;

typedef struct IVSAttributes {
    uint32_t attrFlags; /**< The VX_IVS_ATTRIBUTE bits of the members that were sent. */
    IVSVehicleAttribute vehicle;
    IVSOccupantsAttribute occupants;
    IVSPlateTextAttribute plateText;
    IVSPlateAttribute plate;
    IVSTrackAttribute track;
    IVSColorsAttribute colors;
    IVSSpeedAttribute speed;
    IVSRect trackPoint;
    uint8_t reserved[56];
    IVSPersonAttribute person;
    IVSFaceAttribute face;
    IVSAccessoriesAttribute accessories;
    IVSNameAttribute name;
    uint32_t m_QueuingTime;
} IVSAttributes;

typedef struct IVSSignal {
    uint8_t bytes[4];
    uint32_t value;
    uint16_t words[4];
    int16_t signedWords[16];
} IVSSignal;

typedef struct IVSSignalFlow {
    uint8_t signalCount; /**< WIRE COUNT, 1 to 5. */
    uint8_t reserved[7];
    IVSSignal signalList[5];
} IVSSignalFlow;

/** What the objects of one segment share. */
typedef struct IVSSegmentInfo {
    uint8_t segmentType; /**< The type on the wire, less 64. */
    uint8_t groupCount;
    uint8_t data[20];
    uint8_t reserved[10];
} IVSSegmentInfo;

typedef struct IVSObject {
    IVSSegmentInfo segInfo;
    uint32_t groupID;
    uint32_t objectId;
    IVSRect Pos;          /**< Vehicles only. */
    uint8_t objectType;   /**< VX_IVS_OBJECT_TYPE. */
    uint8_t Vailed;       /**< The valid flag; vehicles only. */
    uint8_t OperatorType; /**< All but faces. */
    uint8_t reserved1[5];
    uint8_t faceHeadByte;
    uint8_t reserved2[7];
    /** Faces only: the rest of the object, inside the caller's block. Null when the segment ends before it does. */
    const uint8_t* faceData;
    union {
        IVSAttributes attributes; /**< Vehicles and common objects. */
        IVSSignalFlow signalFlow; /**< VX_IVS_OBJECT_SIGNAL_FLOW. */
    } body;
    uint8_t reserved3[16];
} IVSObject;

/* ---- Traffic ---- */

enum { VX_IVS_SEGMENT_TRAFFIC = 13 };

typedef struct IVSTrafficPlanRegion {
    uint16_t value1;
    uint16_t value2;
    uint32_t value3;
    uint32_t reserved;
} IVSTrafficPlanRegion;

typedef struct IVSTrafficPlan {
    uint16_t value1;
    uint16_t value2;
    uint32_t reserved1;
    const IVSTrafficPlanRegion* regions; /**< Null when there are none. */
    uint16_t regionCount;
    uint8_t reserved2[6];
} IVSTrafficPlan;

typedef struct IVSTrafficInfo {
    uint16_t segmentType; /**< Always VX_IVS_SEGMENT_TRAFFIC. */
    uint16_t planCount;
    uint32_t reserved1;
    const IVSTrafficPlan* plans; /**< Null when there are none. */
    uint8_t reserved2[8];
} IVSTrafficInfo;

/* ---- Decoding ---- */

/**
 * Receives `size` bytes of records of a VX_IVS_KIND; null and 0 for a block or segment without objects. The records
 * and all they point at, `faceData` excepted, are valid during the call only.
 */
typedef void (*VX_IVS_CALLBACK)(int kind, void* records, int size, void* user);

/**
 * Decodes one block of a VX_IVS_PARSE_TYPE and calls `callback`, which may be null, on the calling thread. It needs no
 * handle and keeps no state. In a VX_IVS_PARSE_SEGMENTS block the segments and groups before a damaged one are still
 * delivered; the other types deliver all or nothing.
 *
 * VX_ERR_BAD_PARAMETER     a null block, a length below 1, or a callback that threw; also a plan with less than one
 *                          region's bytes, and an object segment with no room for a group (after an empty callback)
 * VX_ERR_BAD_FORMAT        a malformed group, object or attribute
 * VX_ERR_OUT_OF_MEMORY     the records could not be allocated
 * VX_ERR_IVS_VERSION       a track block of an unknown version
 * VX_ERR_IVS_OBJECT_COUNT  more than 200 extended track objects
 * VX_ERR_IVS_PARSE_TYPE    an unknown `parseType`
 * VX_ERR_IVS_TOO_SHORT     fewer bytes than the block declares; also an unknown segment type, more than 512 scenes,
 *                          and more than 32 traffic segments, plans in a segment or regions in a plan
 */
VX_API int VX_ParseIVS(const uint8_t* block, int length, int parseType, VX_IVS_CALLBACK callback, void* user);

/* ---- The layouts are part of the interface: a compiler that packs them otherwise stops here ---- */

#ifdef __cplusplus
#define VX_IVS_ASSERT(condition) static_assert(condition, #condition)
#else
#define VX_IVS_ASSERT(condition) extern char VX_IVS_LAYOUT_CHECK[(condition) ? 1 : -1]
#endif

VX_IVS_ASSERT(sizeof(IVSTrackObject) == 92);
VX_IVS_ASSERT(offsetof(IVSTrackObject, points) == 8);
VX_IVS_ASSERT(offsetof(IVSTrackObject, pointCount) == 88);
VX_IVS_ASSERT(sizeof(IVSTrackObjectEx) == 232);
VX_IVS_ASSERT(offsetof(IVSTrackObjectEx, points) == 12);
VX_IVS_ASSERT(offsetof(IVSTrackObjectEx, pointCount) == 92);
VX_IVS_ASSERT(offsetof(IVSTrackObjectEx, blockByte) == 104);
VX_IVS_ASSERT(offsetof(IVSTrackObjectEx, extension) == 108);
VX_IVS_ASSERT(offsetof(IVSTrackObjectEx, extension.value) == 128);
VX_IVS_ASSERT(sizeof(IVSSceneInfo) == 144);
VX_IVS_ASSERT(offsetof(IVSSceneInfo, pointCount) == 76);
VX_IVS_ASSERT(offsetof(IVSSceneInfo, points) == 80);
VX_IVS_ASSERT(sizeof(IVSA1Object) == 24);
VX_IVS_ASSERT(offsetof(IVSA1Object, values) == 12);
VX_IVS_ASSERT(sizeof(IVSA1ObjectEx) == 60);
VX_IVS_ASSERT(offsetof(IVSA1ObjectEx, data) == 28);
VX_IVS_ASSERT(sizeof(IVSA1Head) == 24);
VX_IVS_ASSERT(offsetof(IVSA1Head, objects) == 8);
VX_IVS_ASSERT(offsetof(IVSA1Head, objectsSize) == 16);
VX_IVS_ASSERT(sizeof(IVSSignal) == 48);
VX_IVS_ASSERT(sizeof(IVSObject) == 2048);
VX_IVS_ASSERT(offsetof(IVSObject, groupID) == 32);
VX_IVS_ASSERT(offsetof(IVSObject, objectType) == 48);
VX_IVS_ASSERT(offsetof(IVSObject, faceHeadByte) == 56);
VX_IVS_ASSERT(offsetof(IVSObject, faceData) == 64);
VX_IVS_ASSERT(offsetof(IVSObject, body.attributes.attrFlags) == 72);
VX_IVS_ASSERT(offsetof(IVSObject, body.attributes.vehicle) == 76);
VX_IVS_ASSERT(offsetof(IVSObject, body.attributes.occupants) == 140);
VX_IVS_ASSERT(offsetof(IVSObject, body.attributes.plateText) == 204);
VX_IVS_ASSERT(offsetof(IVSObject, body.attributes.plate) == 460);
VX_IVS_ASSERT(offsetof(IVSObject, body.attributes.track) == 524);
VX_IVS_ASSERT(offsetof(IVSObject, body.attributes.colors) == 1036);
VX_IVS_ASSERT(offsetof(IVSObject, body.attributes.speed) == 1292);
VX_IVS_ASSERT(offsetof(IVSObject, body.attributes.trackPoint) == 1356);
VX_IVS_ASSERT(offsetof(IVSObject, body.attributes.person) == 1420);
VX_IVS_ASSERT(offsetof(IVSObject, body.attributes.face) == 1484);
VX_IVS_ASSERT(offsetof(IVSObject, body.attributes.accessories) == 1740);
VX_IVS_ASSERT(offsetof(IVSObject, body.attributes.name) == 1996);
VX_IVS_ASSERT(offsetof(IVSObject, body.attributes.m_QueuingTime) == 2028);
VX_IVS_ASSERT(offsetof(IVSObject, body.signalFlow.signalList) == 80);
VX_IVS_ASSERT(sizeof(IVSTrafficPlanRegion) == 12);
VX_IVS_ASSERT(sizeof(IVSTrafficPlan) == 24);
VX_IVS_ASSERT(offsetof(IVSTrafficPlan, regions) == 8);
VX_IVS_ASSERT(offsetof(IVSTrafficPlan, regionCount) == 16);
VX_IVS_ASSERT(sizeof(IVSTrafficInfo) == 24);
VX_IVS_ASSERT(offsetof(IVSTrafficInfo, plans) == 8);

#undef VX_IVS_ASSERT

#ifdef __cplusplus
}
#endif

#endif /* VEXIL_IVS_H */
