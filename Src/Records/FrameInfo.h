#pragma once

#include "Records/Codes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace Tovra::Vexil {

using ByteSpan = std::span<const uint8_t>;

struct TimeInfo {
    int32_t year;  ///< In full.
    int32_t month; ///< 1 to 12.
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t millisecond;

    bool operator==(const TimeInfo&) const = default;
};

// The members of these two records are not aligned: copy them, never bind a reference or a pointer to one.
#pragma pack(push, 1)

/// One frame as every analyzer describes it. It owns none of the bytes it points at. VX_FRAME_INFO explains the fields.
struct FrameInfo {
    int32_t frametype;
    int32_t framesubtype;
    int32_t encodetype;
    int32_t streamtype;
    const uint8_t* framebody;
    uint32_t framebodylen;
    const uint8_t* framedata;
    uint32_t framedatalen;
    int32_t year, month, day, hour, minute, second, millisecond;
    uint32_t timestamp;
    int32_t frameseq;
    uint32_t valid;
    uint8_t matotalchannels, macurchannel;
    const uint8_t* auxdata;
    uint32_t auxdatalen;
    int32_t encrypttype;
    int32_t encryptlen;
    uint16_t encryptoffset;
    uint8_t markflag;
    uint16_t programcount, programnumber;
    int32_t rate;
    int32_t width, height;
    int32_t deinterlace;
    int32_t picstruct;
    uint8_t rotationangle;
    uint8_t groupmark;
    uint16_t ratevalue, ratedenominator;
    int32_t samplespersec, bitspersample, channels, bitspersec;
    uint8_t dataattr1, dataattr2, dataattr3;
    uint16_t dataword1, dataword2;
    uint8_t dataattr4, dataattr5;
    uint16_t tpcompanytype, tpstreamheaderlen;
    uint8_t encryptkeyid[16];
    uint16_t encryptkeycheck;
    uint8_t reserved1[2];
    uint8_t encryptiv[16];
    int32_t encryptdesc8pos; ///< Position of the AES-256 descriptor in `framedata`.
    int32_t encryptdesc1pos; ///< Position of the AES descriptor in `framedata`.
    uint8_t decrypted;       ///< 1 when the payload was decrypted in place.
    uint8_t svcalllevels, svclevelorder;
    uint8_t reserved2;

    ByteSpan Body() const { return {framebody, framebody ? framebodylen : 0}; }
    ByteSpan Data() const { return {framedata, framedata ? framedatalen : 0}; }
    TimeInfo Date() const { return {year, month, day, hour, minute, second, millisecond}; }

    void SetBody(ByteSpan bytes)
    {
        framebody = bytes.data();
        framebodylen = static_cast<uint32_t>(bytes.size());
    }

    void SetData(ByteSpan bytes)
    {
        framedata = bytes.data();
        framedatalen = static_cast<uint32_t>(bytes.size());
    }

    /// As one block: the index and the public record read the date back in wide runs, which a store of each member
    /// would hold up on every frame. The members lie in the order of TimeInfo's.
    void SetDate(const TimeInfo& date)
    {
        static_assert(offsetof(FrameInfo, millisecond) + sizeof(millisecond) - offsetof(FrameInfo, year) ==
                      sizeof(TimeInfo));
        std::memcpy(reinterpret_cast<unsigned char*>(this) + offsetof(FrameInfo, year), &date, sizeof date);
    }
};

/// What the extension descriptors of a KXAV frame say beyond FrameInfo.
struct ExtKXAVIFrameInfo {
    int32_t frameseq;
    int32_t reserved1;
    int32_t fogvalid, fogthmode, fogthintension, fogairlightmode, fogairlightintension;
    uint8_t customchangetype, custonchangelen, custonchangevalue;
    uint8_t reserved2;
    uint16_t n_slice, m_slice;
    uint16_t blockwidth, blockheight;
    uint16_t blockdataoffset, blockdatasize;
    uint8_t fisheyegain, fisheyedenoiselevel, fishinstallstyle, fisheyecorrectmode;
    uint16_t fisheyecircle_x, fisheyecircle_y, fisheyeradius;
    uint8_t ratiowidth, ratioheigth, ratioencodewidth, ratioencodeheight;
    uint32_t digtalsignaturesamplelen;
    uint16_t digtalsignatureencdeclen;
    uint8_t digtalsignaturedigestalgorithm, digtalsignatureencryptalogrithm;
    const uint8_t* digtalsignatureencdecptr;
    uint8_t tagB0len;
    uint16_t tagB0type;
    const uint8_t* tagB0data;
    uint8_t tagB1len;
    const uint8_t* tagB1data;
    int32_t refframeseq;
    uint32_t tagB3value;
    uint8_t tagB3byte1, tagB3byte2;
    uint8_t tagB4cols, tagB4rows;
    uint16_t tagB4offset, tagB4size;
    int32_t extsubtype; ///< `framesubtype` of the video frame that the record belongs to.
};

#pragma pack(pop)

static_assert(sizeof(FrameInfo) == 212);
static_assert(sizeof(ExtKXAVIFrameInfo) == 114);

constexpr bool IsH264(int encodeType)
{
    return encodeType == kEncodeH264 || encodeType == kEncodeH264Dvr || encodeType == kEncodeH264Alt;
}

constexpr bool IsG711(int encodeType)
{
    return encodeType == kEncodeG711A || encodeType == kEncodeG711U;
}

constexpr bool IsIFrameSubtype(int subtype)
{
    return subtype == kSubtypeI || subtype == kSubtypeIVariant1 || subtype == kSubtypeIVariant2;
}

constexpr bool IsKxavKind(int streamType)
{
    return streamType == kStreamKXAV || streamType == kStreamSVC;
}

} // namespace Tovra::Vexil
