#include "Component/ComponentValues.h"

#include "Records/Codes.h"

#include <span>

namespace Tovra::Vexil {
namespace {

/// `count` consecutive codes from `code` on become consecutive values from `value` on. Codes that are written as
/// numbers have no name in the C interface.
struct Run {
    int code;
    int value;
    int count = 1;
};

constexpr Run kFrameTypes[] = {{kFrameVideo, 'V'}, {kFrameAudio, 'A'}, {kFrameData, 'X'}};
constexpr int kOtherFrameType = 'U';

constexpr Run kSubtypes[] = {
    {kSubtypeI, 1, 6}, {kSubtypeWatermarkBMP, 6},  {7, 8, 5},    {13, 14, 3}, {16, 24},
    {17, 23},          {kSubtypeIVariant1, 25, 5}, {128, 17, 5}, {255, 22},
};

constexpr Run kVideoEncodeTypes[] = {
    {kEncodeMPEG4, 1}, {kEncodeH264Dvr, 2},      {kEncodeH264, 2},     {kEncodeH264Alt, 2},
    {kEncodeJPEG, 3},  {kEncodeSVAC, 4},         {kEncodeH265, 5},     {kEncodeMPEG2, 6},
    {kEncodeH263, 7},  {kEncodeMsMPEG4V1, 8, 3}, {kEncodeWMV1, 11, 2}, {kEncodeHikPrivate, 13},
};

constexpr Run kAudioEncodeTypes[] = {{kEncodePCM8, 21, 10}, {kEncodeG711U, 31}, {kEncodeG723, 32, 9}};

constexpr Run kStreamTypes[] = {
    {kStreamMPEG4Old, 4},
    {kStreamKXPT, 1},
    {kStreamNew, 2},
    {kStreamHB, 3},
    {kStreamPS, 7},
    {kStreamKXAV, 6},
    {kStreamASF, 12},
    {10, 13},
    {kStreamRaw, 4},
    {kStreamTS, 8},
    {kStreamAVI, 11},
    {kStreamMP4, 15},
    {kStreamCGI, 5},
    {kStreamWAV, 10},
    {kStreamFLV, 16},
    {kStreamMKV, 18},
    {kStreamMPEG4, 21},
    {kStreamH264, 22},
    {kStreamH265, 23},
    {24, 19},
    {kStreamMPEG2, 24},
    {kStreamSVAC, 25},
    {27, 14},
    {kStreamVOB, 26},
    {kStreamHengYi, kStreamHengYi, kStreamDongYang - kStreamHengYi + 1},
};

constexpr Run kStatuses[] = {
    {kStatusOk, 0, 6}, {kStatusSequenceGap, 7, 3}, {kStatusIncomplete, 6}, {kStatusDecryptFailed, 11}};
constexpr int kOtherStatus = 10;

int Convert(std::span<const Run> runs, int64_t code, int otherwise = 0)
{
    for (const Run& run : runs) {
        if (code >= run.code && code < run.code + run.count)
            return run.value + static_cast<int>(code - run.code);
    }
    return otherwise;
}

} // namespace

int ToComponentFrameType(int frameType)
{
    return Convert(kFrameTypes, frameType, kOtherFrameType);
}

int ToComponentFrameSubType(int subtype)
{
    return Convert(kSubtypes, subtype);
}

int ToComponentEncodeType(int frameType, int encodeType)
{
    if (frameType == kFrameVideo)
        return Convert(kVideoEncodeTypes, encodeType);
    return frameType == kFrameAudio ? Convert(kAudioEncodeTypes, encodeType) : 0;
}

int ToComponentStreamType(int streamType)
{
    return Convert(kStreamTypes, streamType);
}

int ToComponentValid(uint32_t status)
{
    return Convert(kStatuses, status, kOtherStatus);
}

int ToComponentDeinterlace(int deinterlace)
{
    return deinterlace == 0 || deinterlace == 1 ? deinterlace : kDeinterlaceUnknown;
}

int ToComponentDigestAlgorithm(int algorithm)
{
    return algorithm == 1 ? 1 : 0;
}

int ToComponentEncryptAlgorithm(int algorithm)
{
    return algorithm == 1 ? 1 : 0;
}

} // namespace Tovra::Vexil
