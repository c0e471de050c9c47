#pragma once

// The public codes under the names that the library's own code uses. VexilCodes.h explains them.

#include "Vexil.h"

#include <cstdint>

namespace Tovra::Vexil {

constexpr int kOk = VX_OK;
constexpr int kErrInvalidHandle = VX_ERR_INVALID_HANDLE;
constexpr int kErrFileUnsupported = VX_ERR_FILE_UNSUPPORTED;
constexpr int kErrStreamUnsupported = VX_ERR_STREAM_UNSUPPORTED;
constexpr int kErrCreateThread = VX_ERR_CREATE_THREAD;
constexpr int kErrCloseThread = VX_ERR_CLOSE_THREAD;
constexpr int kErrBadParameter = VX_ERR_BAD_PARAMETER;
constexpr int kErrOutOfRange = VX_ERR_OUT_OF_RANGE;
constexpr int kErrFileEmpty = VX_ERR_FILE_EMPTY;
constexpr int kErrBadFormat = VX_ERR_BAD_FORMAT;
constexpr int kErrFileRead = VX_ERR_FILE_READ;
constexpr int kErrFileOpen = VX_ERR_FILE_OPEN;
constexpr int kErrBufferOverflow = VX_ERR_BUFFER_OVERFLOW;
constexpr int kErrOutOfMemory = VX_ERR_OUT_OF_MEMORY;
constexpr int kErrListEmpty = VX_ERR_LIST_EMPTY;
constexpr int kErrIvsVersion = VX_ERR_IVS_VERSION;
constexpr int kErrIvsObjectCount = VX_ERR_IVS_OBJECT_COUNT;
constexpr int kErrIvsParseType = VX_ERR_IVS_PARSE_TYPE;
constexpr int kErrIvsTooShort = VX_ERR_IVS_TOO_SHORT;
constexpr int kErrUnknownFormat = VX_ERR_UNKNOWN_FORMAT;
constexpr int kErrNoSuchIndex = VX_ERR_NO_SUCH_INDEX;

constexpr int kStreamUnknown = VX_STREAM_UNKNOWN;
constexpr int kStreamMPEG4Old = VX_STREAM_MPEG4_OLD;
constexpr int kStreamKXPT = VX_STREAM_KXPT;
constexpr int kStreamNew = VX_STREAM_NEW;
constexpr int kStreamHB = VX_STREAM_HB;
constexpr int kStreamAudio = VX_STREAM_AUDIO;
constexpr int kStreamPS = VX_STREAM_PS;
constexpr int kStreamKXAV = VX_STREAM_KXAV;
constexpr int kStreamASF = VX_STREAM_ASF;
constexpr int kStreamRaw = VX_STREAM_RAW;
constexpr int kStreamTS = VX_STREAM_TS;
constexpr int kStreamSVC = VX_STREAM_SVC;
constexpr int kStreamAVI = VX_STREAM_AVI;
constexpr int kStreamMP4 = VX_STREAM_MP4;
constexpr int kStreamCGI = VX_STREAM_CGI;
constexpr int kStreamWAV = VX_STREAM_WAV;
constexpr int kStreamFLV = VX_STREAM_FLV;
constexpr int kStreamMKV = VX_STREAM_MKV;
constexpr int kStreamRTP = VX_STREAM_RTP;
constexpr int kStreamMPEG4 = VX_STREAM_MPEG4;
constexpr int kStreamH264 = VX_STREAM_H264;
constexpr int kStreamH265 = VX_STREAM_H265;
constexpr int kStreamMPEG2 = VX_STREAM_MPEG2;
constexpr int kStreamSVAC = VX_STREAM_SVAC;
constexpr int kStreamVOB = VX_STREAM_VOB;
constexpr int kStreamH263 = VX_STREAM_H263;
constexpr int kStreamRM = VX_STREAM_RM;
constexpr int kStreamKXPS = VX_STREAM_KXPS;
constexpr int kStreamHengYi = VX_STREAM_HENGYI;
constexpr int kStreamHuangHe = VX_STREAM_HUANGHE;
constexpr int kStreamLangChi = VX_STREAM_LANGCHI;
constexpr int kStreamTdwy = VX_STREAM_TDWY;
constexpr int kStreamDali = VX_STREAM_DALI;
constexpr int kStreamLvff = VX_STREAM_LVFF;
constexpr int kStreamH3c = VX_STREAM_H3C;
constexpr int kStreamFengDa = VX_STREAM_FENGDA;
constexpr int kStreamMdvrx = VX_STREAM_MDVRX;
constexpr int kStreamPu8000 = VX_STREAM_PU8000;
constexpr int kStreamDvr = VX_STREAM_DVR;
constexpr int kStreamIFV = VX_STREAM_IFV;
constexpr int kStream264DV = VX_STREAM_264DV;
constexpr int kStreamZwsj = VX_STREAM_ZWSJ;
constexpr int kStreamSanli = VX_STREAM_SANLI;
constexpr int kStreamHikPrivate = VX_STREAM_HIK_PRIVATE;
constexpr int kStreamHikPS = VX_STREAM_HIK_PS;
constexpr int kStreamStar = VX_STREAM_STAR;
constexpr int kStreamLiyuan = VX_STREAM_LIYUAN;
constexpr int kStreamKaer = VX_STREAM_KAER;
constexpr int kStreamRara = VX_STREAM_RARA;
constexpr int kStreamZLAV = VX_STREAM_ZLAV;
constexpr int kStreamStarEx = VX_STREAM_STAR_EX;
constexpr int kStreamDongYang = VX_STREAM_DONGYANG;
constexpr int kStreamCrearo = VX_STREAM_CREARO;
constexpr int kStreamMP3 = VX_STREAM_MP3;
constexpr int kStreamAAC = VX_STREAM_AAC;
constexpr int kStreamXGZT = VX_STREAM_XGZT;
constexpr int kStreamKXOld = VX_STREAM_KXOLD;

constexpr int kParseNone = VX_PARSE_NONE;
constexpr int kParseStream = VX_PARSE_STREAM;
constexpr int kParseFile = VX_PARSE_FILE;
constexpr int kParseBoth = VX_PARSE_BOTH;

constexpr int kFrameUnknown = VX_FRAME_UNKNOWN;
constexpr int kFrameVideo = VX_FRAME_VIDEO;
constexpr int kFrameAudio = VX_FRAME_AUDIO;
constexpr int kFrameData = VX_FRAME_DATA;

constexpr int kSubtypeUnknown = VX_SUBTYPE_UNKNOWN;
constexpr int kSubtypeI = VX_SUBTYPE_I;
constexpr int kSubtypeP = VX_SUBTYPE_P;
constexpr int kSubtypeB = VX_SUBTYPE_B;
constexpr int kSubtypeWatermarkText = VX_SUBTYPE_WATERMARK_TEXT;
constexpr int kSubtypeWatermarkJPEG = VX_SUBTYPE_WATERMARK_JPEG;
constexpr int kSubtypeWatermarkBMP = VX_SUBTYPE_WATERMARK_BMP;
constexpr int kSubtypeJPEG = VX_SUBTYPE_JPEG;
constexpr int kSubtypeIVariant1 = VX_SUBTYPE_I_VARIANT1;
constexpr int kSubtypePVariant1 = VX_SUBTYPE_P_VARIANT1;
constexpr int kSubtypeIVariant2 = VX_SUBTYPE_I_VARIANT2;

constexpr int kEncodeUnknown = VX_ENCODE_UNKNOWN;
constexpr int kEncodeMPEG4 = VX_ENCODE_MPEG4;
constexpr int kEncodeH264Dvr = VX_ENCODE_H264_DVR;
constexpr int kEncodeJPEG = VX_ENCODE_JPEG;
constexpr int kEncodeH264 = VX_ENCODE_H264;
constexpr int kEncodeJPEG2000 = VX_ENCODE_JPEG2000;
constexpr int kEncodeH264Alt = VX_ENCODE_H264_ALT;
constexpr int kEncodeMPEG2 = VX_ENCODE_MPEG2;
constexpr int kEncodeKXAV10 = VX_ENCODE_KXAV_10;
constexpr int kEncodeSVAC = VX_ENCODE_SVAC;
constexpr int kEncodeH265 = VX_ENCODE_H265;
constexpr int kEncodeKXAV15 = VX_ENCODE_KXAV_15;
constexpr int kEncodeH263 = VX_ENCODE_H263;
constexpr int kEncodeMsMPEG4V1 = VX_ENCODE_MSMPEG4_V1;
constexpr int kEncodeMsMPEG4V2 = VX_ENCODE_MSMPEG4_V2;
constexpr int kEncodeMsMPEG4V3 = VX_ENCODE_MSMPEG4_V3;
constexpr int kEncodeWMV1 = VX_ENCODE_WMV1;
constexpr int kEncodeWMV2 = VX_ENCODE_WMV2;
constexpr int kEncodeFLV1 = VX_ENCODE_FLV1;
constexpr int kEncodeUncompressed = VX_ENCODE_UNCOMPRESSED;
constexpr int kEncodeH261 = VX_ENCODE_H261;
constexpr int kEncodeHikPrivate = VX_ENCODE_HIK_PRIVATE;
constexpr int kEncodeHikH264 = VX_ENCODE_HIK_H264;
constexpr int kEncodeN264 = VX_ENCODE_N264;

constexpr int kEncodePCM8 = VX_ENCODE_PCM8;
constexpr int kEncodeG729 = VX_ENCODE_G729;
constexpr int kEncodeIMA = VX_ENCODE_IMA;
constexpr int kEncodeG711UOld = VX_ENCODE_G711U_OLD;
constexpr int kEncodeG721 = VX_ENCODE_G721;
constexpr int kEncodeADPCM = VX_ENCODE_ADPCM;
constexpr int kEncodeG711A = VX_ENCODE_G711A;
constexpr int kEncodeAMR = VX_ENCODE_AMR;
constexpr int kEncodePCM16 = VX_ENCODE_PCM16;
constexpr int kEncodeG711U = VX_ENCODE_G711U;
constexpr int kEncodeG723 = VX_ENCODE_G723;
constexpr int kEncodeAAC = VX_ENCODE_AAC;
constexpr int kEncodeG726At40 = VX_ENCODE_G726_40;
constexpr int kEncodeG726At32 = VX_ENCODE_G726_32;
constexpr int kEncodeG726At24 = VX_ENCODE_G726_24;
constexpr int kEncodeG726At16 = VX_ENCODE_G726_16;
constexpr int kEncodeMP2 = VX_ENCODE_MP2;
constexpr int kEncodeMP3 = VX_ENCODE_MP3;
constexpr int kEncodeG722 = VX_ENCODE_G722;
constexpr int kEncodeKXAVPCM8 = VX_ENCODE_KXAV_PCM8;
constexpr int kEncodeAC3 = VX_ENCODE_AC3;

constexpr uint32_t kStatusOk = VX_STATUS_OK;
constexpr uint32_t kStatusBadLength = VX_STATUS_BAD_LENGTH;
constexpr uint32_t kStatusBadChecksum = VX_STATUS_BAD_CHECKSUM;
constexpr uint32_t kStatusStrayTail = VX_STATUS_STRAY_TAIL;
constexpr uint32_t kStatusBadSample = VX_STATUS_BAD_SAMPLE;
constexpr uint32_t kStatusSequenceGap = VX_STATUS_SEQUENCE_GAP;
constexpr uint32_t kStatusBadWatermark = VX_STATUS_BAD_WATERMARK;
constexpr uint32_t kStatusBadESHeader = VX_STATUS_BAD_ES_HEADER;
constexpr uint32_t kStatusIncomplete = VX_STATUS_INCOMPLETE;
constexpr uint32_t kStatusDecryptFailed = VX_STATUS_DECRYPT_FAILED;
constexpr uint32_t kStatusOutsideFile = VX_STATUS_OUTSIDE_FILE;

constexpr int kPictureUnknown = VX_PICTURE_UNKNOWN;
constexpr int kPictureTopField = VX_PICTURE_TOP_FIELD;
constexpr int kPictureBottomField = VX_PICTURE_BOTTOM_FIELD;
constexpr int kPictureFrame = VX_PICTURE_FRAME;

constexpr int kEncryptNone = VX_ENCRYPT_NONE;
constexpr int kEncryptAES = VX_ENCRYPT_AES;
constexpr int kEncryptAES256 = VX_ENCRYPT_AES256;

constexpr int kMaskAll = VX_MASK_ALL;
constexpr int kMaskVideoI = VX_MASK_VIDEO_I;
constexpr int kMaskVideoP = VX_MASK_VIDEO_P;
constexpr int kMaskVideoB = VX_MASK_VIDEO_B;
constexpr int kMaskAudio = VX_MASK_AUDIO;
constexpr int kMaskData = VX_MASK_DATA;

/// What `deinterlace` holds when the stream says nothing about interlacing.
constexpr int kDeinterlaceUnknown = 2;

/// The frame rate assumed when neither container nor codec gives one.
constexpr int kDefaultFrameRate = 25;
/// The sample rate of G.711 and the other telephone codecs.
constexpr int kNarrowbandRate = 8000;

constexpr int kMsPerSecond = 1000;

/// The most that one frame, finished or not, may hold.
constexpr int kMaxFrameSize = 20 * 1024 * 1024;

} // namespace Tovra::Vexil
