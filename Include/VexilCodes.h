/* The codes of the Vexil interface. Include Vexil.h rather than this file. */
#ifndef VEXIL_CODES_H
#define VEXIL_CODES_H

/** Results. VX_ErrorToString gives their texts. */
enum VX_ERROR {
    VX_OK = 0,
    VX_ERR_INVALID_HANDLE = 1,
    VX_ERR_FILE_UNSUPPORTED = 2,
    VX_ERR_STREAM_UNSUPPORTED = 3,
    VX_ERR_CREATE_THREAD = 4,
    VX_ERR_CLOSE_THREAD = 5,
    VX_ERR_BAD_PARAMETER = 6,
    VX_ERR_OUT_OF_RANGE = 7,
    VX_ERR_FILE_EMPTY = 8,
    VX_ERR_BAD_FORMAT = 9,
    VX_ERR_FILE_READ = 10,
    VX_ERR_FILE_OPEN = 11,
    VX_ERR_BUFFER_OVERFLOW = 12,
    VX_ERR_OUT_OF_MEMORY = 13,
    VX_ERR_LIST_EMPTY = 14,
    VX_ERR_IVS_VERSION = 15,
    VX_ERR_IVS_OBJECT_COUNT = 16,
    VX_ERR_IVS_PARSE_TYPE = 17,
    VX_ERR_IVS_TOO_SHORT = 18,
    /* Outside VX_ParseIVS two codes have a second meaning; their texts stay the IVS ones. */
    VX_ERR_UNKNOWN_FORMAT = 15,
    VX_ERR_NO_SUCH_INDEX = 17
};

/** Container and stream formats. Those marked "reserved" have a number and no parser. */
enum VX_STREAM_TYPE {
    VX_STREAM_UNKNOWN = 0,   /**< Not known yet; at creation, "detect it". */
    VX_STREAM_MPEG4_OLD = 1, /**< Parsed as VX_STREAM_MPEG4. */
    VX_STREAM_KXPT = 3,      /**< KXPT, NEW and HB frames come from a VX_STREAM_KXOLD stream. */
    VX_STREAM_NEW = 4,
    VX_STREAM_HB = 5,
    VX_STREAM_AUDIO = 6, /**< Reserved. */
    VX_STREAM_PS = 7,
    VX_STREAM_KXAV = 8,
    VX_STREAM_ASF = 9,
    VX_STREAM_RAW = 11, /**< Reserved. */
    VX_STREAM_TS = 12,
    VX_STREAM_SVC = 13, /**< Marks the frames of a KXAV or ZLAV stream that belong to an SVC layer. */
    VX_STREAM_AVI = 14,
    VX_STREAM_MP4 = 15,
    VX_STREAM_CGI = 16, /**< Reserved. */
    VX_STREAM_WAV = 17,
    VX_STREAM_FLV = 18,
    VX_STREAM_MKV = 19, /**< Reserved. */
    VX_STREAM_RTP = 20,
    VX_STREAM_MPEG4 = 21,
    VX_STREAM_H264 = 22,
    VX_STREAM_H265 = 23,
    VX_STREAM_MPEG2 = 25,
    VX_STREAM_SVAC = 26,
    VX_STREAM_VOB = 28,  /**< Reserved. */
    VX_STREAM_H263 = 29, /**< Reserved. */
    VX_STREAM_RM = 30,   /**< Reserved. */
    VX_STREAM_KXPS = 31,
    VX_STREAM_HENGYI = 129,
    VX_STREAM_HUANGHE = 130,
    VX_STREAM_LANGCHI = 131,
    VX_STREAM_TDWY = 132,
    VX_STREAM_DALI = 133,
    VX_STREAM_LVFF = 134,
    VX_STREAM_H3C = 135,
    VX_STREAM_FENGDA = 136, /**< Reserved. */
    VX_STREAM_MDVRX = 137,
    VX_STREAM_PU8000 = 138,
    VX_STREAM_DVR = 139,
    VX_STREAM_IFV = 140,
    VX_STREAM_264DV = 141, /**< Reserved. */
    VX_STREAM_ZWSJ = 142,
    VX_STREAM_SANLI = 143,
    VX_STREAM_HIK_PRIVATE = 144,
    VX_STREAM_HIK_PS = 145,
    VX_STREAM_STAR = 146, /**< Ruvu. */
    VX_STREAM_LIYUAN = 147,
    VX_STREAM_KAER = 148,
    VX_STREAM_RARA = 149,
    VX_STREAM_ZLAV = 150,
    VX_STREAM_STAR_EX = 152,
    VX_STREAM_DONGYANG = 153,
    VX_STREAM_CREARO = 154,
    VX_STREAM_MP3 = 155,
    VX_STREAM_AAC = 156,
    VX_STREAM_XGZT = 157,
    VX_STREAM_KXOLD = 194
};

/** The answers of VX_GetParseType. */
enum VX_PARSE_TYPE { VX_PARSE_NONE = 0, VX_PARSE_STREAM = 1, VX_PARSE_FILE = 2, VX_PARSE_BOTH = 3 };

/** `frametype`. */
enum VX_FRAME_TYPE { VX_FRAME_UNKNOWN = 0, VX_FRAME_VIDEO = 1, VX_FRAME_AUDIO = 2, VX_FRAME_DATA = 3 };

/** `framesubtype` of video and watermark frames. Audio has 0; data frames have the sub-kind of their format. */
enum VX_FRAME_SUBTYPE {
    VX_SUBTYPE_UNKNOWN = -1,
    VX_SUBTYPE_I = 0,
    VX_SUBTYPE_P = 1,
    VX_SUBTYPE_B = 2,
    VX_SUBTYPE_WATERMARK_TEXT = 4,
    VX_SUBTYPE_WATERMARK_JPEG = 5,
    VX_SUBTYPE_WATERMARK_BMP = 6,
    VX_SUBTYPE_JPEG = 8,
    VX_SUBTYPE_I_VARIANT1 = 18,
    VX_SUBTYPE_P_VARIANT1 = 19,
    VX_SUBTYPE_I_VARIANT2 = 20
};

/** `encodetype` of video frames. H.264 has three codes: which one comes depends on the container. */
enum VX_VIDEO_ENCODE_TYPE {
    VX_ENCODE_UNKNOWN = 0,
    VX_ENCODE_MPEG4 = 1,
    VX_ENCODE_H264_DVR = 2,
    VX_ENCODE_JPEG = 3,
    VX_ENCODE_H264 = 4,
    VX_ENCODE_JPEG2000 = 6,
    VX_ENCODE_H264_ALT = 8,
    VX_ENCODE_MPEG2 = 9,
    VX_ENCODE_KXAV_10 = 10, /**< KXAV video codec byte 10, passed on as it is. */
    VX_ENCODE_SVAC = 11,
    VX_ENCODE_H265 = 12,
    VX_ENCODE_KXAV_15 = 13, /**< KXAV video codec byte 15, passed on as it is. */
    VX_ENCODE_H263 = 35,
    VX_ENCODE_MSMPEG4_V1 = 37,
    VX_ENCODE_MSMPEG4_V2 = 38,
    VX_ENCODE_MSMPEG4_V3 = 39,
    VX_ENCODE_WMV1 = 40,
    VX_ENCODE_WMV2 = 41,
    VX_ENCODE_FLV1 = 46,
    VX_ENCODE_UNCOMPRESSED = 52,
    VX_ENCODE_H261 = 53,
    VX_ENCODE_HIK_PRIVATE = 129,
    VX_ENCODE_HIK_H264 = 130,
    VX_ENCODE_N264 = 131
};

/** `encodetype` of audio frames. The numbers overlap those of video: test `frametype` first. */
enum VX_AUDIO_ENCODE_TYPE {
    VX_ENCODE_PCM8 = 7,
    VX_ENCODE_G729 = 8,
    VX_ENCODE_IMA = 9, /**< IMA ADPCM. */
    VX_ENCODE_G711U_OLD = 10,
    VX_ENCODE_G721 = 11,
    VX_ENCODE_ADPCM = 13,
    VX_ENCODE_G711A = 14,
    VX_ENCODE_AMR = 15,
    VX_ENCODE_PCM16 = 16,
    VX_ENCODE_G711U = 22,
    VX_ENCODE_G723 = 25,
    VX_ENCODE_AAC = 26,
    VX_ENCODE_G726_40 = 27,
    VX_ENCODE_G726_32 = 28,
    VX_ENCODE_G726_24 = 29,
    VX_ENCODE_G726_16 = 30,
    VX_ENCODE_MP2 = 31,
    VX_ENCODE_MP3 = 33,
    VX_ENCODE_G722 = 34,
    VX_ENCODE_KXAV_PCM8 = 48,
    VX_ENCODE_AC3 = 49
};

/** `valid`. A stream delivers every status; a file indexes 0, 4 and 8. */
enum VX_FRAME_STATUS {
    VX_STATUS_OK = 0,
    VX_STATUS_BAD_LENGTH = 2, /**< The frame's own length could not be confirmed. */
    VX_STATUS_BAD_CHECKSUM = 4,
    VX_STATUS_STRAY_TAIL = 5,   /**< A frame tail where a head was expected; it has a length but no pointers. */
    VX_STATUS_BAD_SAMPLE = 6,   /**< An MP4 sample that is empty or too large; it comes without bytes. */
    VX_STATUS_SEQUENCE_GAP = 7, /**< A placeholder without bytes for video frames that never came. */
    VX_STATUS_BAD_WATERMARK = 8,
    VX_STATUS_BAD_ES_HEADER = 9,
    VX_STATUS_INCOMPLETE = 11, /**< A lone field, or a frame that its container marks as doubtful. */
    VX_STATUS_DECRYPT_FAILED = 13,
    VX_STATUS_OUTSIDE_FILE = 17 /**< An MP4 sample that is not all in the file; what is missing is zeros. */
};

/** `picstruct`. */
enum VX_PICTURE_STRUCTURE {
    VX_PICTURE_UNKNOWN = 0,
    VX_PICTURE_TOP_FIELD = 1,
    VX_PICTURE_BOTTOM_FIELD = 2,
    VX_PICTURE_FRAME = 3
};

/** `encrypttype`, and the key types. KXAV frames can also name 2 to 7 and 9, which are never decrypted. */
enum VX_ENCRYPT_TYPE { VX_ENCRYPT_NONE = 0, VX_ENCRYPT_AES = 1, VX_ENCRYPT_AES256 = 8 };

/** Selects index entries; the bits combine. Video sub-types other than I, P and B match only VX_MASK_ALL. */
enum VX_INDEX_MASK {
    VX_MASK_ALL = -1,
    VX_MASK_VIDEO_I = 0x01,
    VX_MASK_VIDEO_P = 0x02,
    VX_MASK_VIDEO_B = 0x04,
    VX_MASK_AUDIO = 0x08,
    VX_MASK_DATA = 0x10
};

#endif /* VEXIL_CODES_H */
