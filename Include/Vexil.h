/*
 * Vexil: demultiplexes surveillance streams and recordings into whole frames.
 *
 * There are two roads. On the stream road the caller feeds bytes in chunks of any size and fetches the frames that
 * each chunk completed. On the file road a worker thread reads a file, reports its frames through a callback and
 * builds an index from which any frame can be read again.
 *
 * Unless it says otherwise, a function returns a VX_ERROR: VX_OK, VX_ERR_INVALID_HANDLE when the handle is not a
 * live handle of the right road, VX_ERR_BAD_PARAMETER for a null pointer, or VX_ERR_OUT_OF_MEMORY. Any function may
 * be called from any thread, and different handles never wait for each other.
 */
#ifndef VEXIL_H
#define VEXIL_H

#include "VexilCodes.h"
#include "VexilExport.h"
#include "VexilIVS.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/** 1 to 4095; 0 is no handle. The number of a destroyed handle is given out again. */
typedef int64_t VX_HANDLE;

/** One frame, 552 bytes. The library never writes the reserved members. */
typedef struct VX_FRAME_INFO {
    int32_t frametype;        /**< VX_FRAME_TYPE. */
    int32_t framesubtype;     /**< VX_FRAME_SUBTYPE. */
    int32_t encodetype;       /**< VX_VIDEO_ENCODE_TYPE or VX_AUDIO_ENCODE_TYPE. */
    int32_t streamtype;       /**< VX_STREAM_TYPE. */
    const uint8_t* framebody; /**< The elementary-stream payload: what a decoder takes. */
    uint32_t framebodylen;
    uint32_t reserved1;
    const uint8_t* framedata; /**< The whole frame, container header included. */
    uint32_t framedatalen;
    int32_t year; /**< Wall-clock time; all 0 when the format has no date. */
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t millisecond;
    uint32_t timestamp; /**< Milliseconds. */
    int32_t frameseq;   /**< The format's own frame number, or a count per frame type. */
    int32_t rate;       /**< Frames per second. */
    int32_t width;
    int32_t height;
    int32_t deinterlace; /**< 0, 1 or 2; 2 when the stream does not say. */
    uint32_t reserved2;
    int32_t samplespersec;
    int32_t bitspersample;
    int32_t channels;
    uint32_t valid;   /**< VX_FRAME_STATUS. */
    int32_t fogvalid; /**< 1 when the four fog-correction fields are set. */
    int32_t fogthmode;
    int32_t fogthintension;
    int32_t fogairlightmode;
    int32_t fogairlightintension;
    uint8_t svcalllevels;       /**< Number of SVC layers. */
    uint8_t svclevelorder;      /**< Layer of this frame. */
    uint16_t tpcompanytype;     /**< Maker of a foreign stream carried inside KXAV. */
    uint16_t tpstreamheaderlen; /**< Header length of that stream. */
    uint8_t matotalchannels;    /**< Channels of a multi-channel audio stream. */
    uint8_t macurchannel;       /**< Channel of this frame. */
    int32_t encrypttype;        /**< VX_ENCRYPT_TYPE; 0 once the library has decrypted the frame. */
    int32_t encryptlen;         /**< Encrypted bytes, from framebody + encryptoffset. */
    uint8_t customchangetype;
    uint8_t custonchangelen;
    uint8_t custonchangevalue;
    uint8_t reserved3;
    uint16_t ratevalue;       /**< Exact frame rate: ratevalue / ratedenominator. */
    uint16_t ratedenominator; /**< 0 when no exact rate is known. */
    uint16_t n_slice;         /**< Block columns of a tiled picture. */
    uint16_t m_slice;         /**< Block rows. */
    uint16_t blockwidth;
    uint16_t blockheight;
    uint16_t blockdataoffset; /**< Position of the block table in framedata. */
    uint16_t blockdatasize;   /**< 16 bytes a block. */
    uint8_t fisheyegain;
    uint8_t fisheyedenoiselevel;
    uint8_t fishinstallstyle; /**< Not 0 when the fisheye fields are set. */
    uint8_t fisheyecorrectmode;
    uint16_t fisheyecircle_x;
    uint16_t fisheyecircle_y;
    uint16_t fisheyeradius;
    uint16_t encryptoffset;
    int32_t picstruct;  /**< VX_PICTURE_STRUCTURE. */
    uint8_t ratiowidth; /**< Display aspect ratio. */
    uint8_t ratioheigth;
    uint8_t ratioencodewidth; /**< Encoding aspect ratio. */
    uint8_t ratioencodeheight;
    uint32_t digtalsignaturesamplelen; /**< Not 0 when the signature fields are set. */
    uint16_t digtalsignatureencdeclen;
    uint8_t digtalsignaturedigestalgorithm;
    uint8_t digtalsignatureencryptalogrithm;
    const uint8_t* digtalsignatureencdecptr; /**< digtalsignatureencdeclen bytes. */
    uint8_t rotationangle;                   /**< Quarter turns: 0 to 3. */
    uint8_t tagB0len;
    uint16_t tagB0type;
    uint32_t reserved4;
    const uint8_t* tagB0data; /**< tagB0len bytes of KXAV descriptor 0xB0. */
    int32_t bitspersec;
    uint32_t reserved5;
    const uint8_t* auxdata; /**< Codec configuration of ASF video, auxdatalen bytes. */
    uint32_t auxdatalen;
    uint8_t groupmark; /**< Hik formats: B frames that follow the reference frame. */
    uint8_t tagB1len;
    uint8_t markflag; /**< Not 0 when the container marks the frame as damaged. */
    uint8_t reserved6;
    const uint8_t* tagB1data; /**< tagB1len bytes of KXAV descriptor 0xB1. */
    int32_t refframeseq;      /**< The frame that this one refers to. */
    uint32_t tagB3value;
    uint8_t tagB3byte1;
    uint8_t tagB3byte2;
    uint16_t programcount; /**< Programs in a program or transport stream. */
    uint16_t programnumber;
    uint8_t tagB4cols;
    uint8_t tagB4rows;
    uint16_t tagB4offset; /**< Position of the descriptor 0xB4 table in framedata. */
    uint16_t tagB4size;
    uint8_t dataattr1; /**< dataattr1 to 3: prefix of KXAV data sub-kind 21. */
    uint8_t dataattr2;
    uint8_t dataattr3;
    uint8_t reserved7;
    uint16_t dataword1; /**< dataword1 to dataattr5: prefix of sub-kind 22. */
    uint16_t dataword2;
    uint8_t dataattr4;
    uint8_t dataattr5;
    uint16_t encryptkeycheck; /**< Key check value, vector and key id of an AES-256 frame. */
    uint8_t encryptiv[16];
    uint8_t encryptkeyid[16];
    uint8_t reserved8[232];
} VX_FRAME_INFO;

/** Where a frame lies in its file, 80 bytes. Program and transport streams leave both offsets 0. */
typedef struct VX_INDEX_INFO {
    int64_t bodyoffset; /**< File offset of the payload. */
    int64_t fileoffset; /**< File offset of the frame's first byte. */
    int64_t fileindex;  /**< Entry number, from 0. */
    uint8_t reserved[56];
} VX_INDEX_INFO;

/** The summary of a file, 128 bytes. */
typedef struct VX_FILE_INFO {
    uint32_t filelength; /**< The low 32 bits of the size. */
    uint32_t createtime;
    uint32_t fileduration; /**< Seconds; milliseconds for MP3 and AAC files. */
    uint32_t framecount;   /**< The counts take frames of status 0 only. */
    uint32_t videocount;
    uint32_t audiocount;
    uint32_t keyframecount;
    uint32_t maxframesize;
    uint8_t reserved[96];
} VX_FILE_INFO;

/** The `kind` of VX_SetParam and VX_GetParam. */
enum VX_PARAM_KIND { VX_PARAM_RTP = 0 };

/** The settings of an RTP stream, 48 bytes. */
typedef struct VX_RTP_PARAM {
    int32_t reserved;
    int32_t rtp_encode_type;
    int32_t rtp_payload_type;
    int32_t rtp_audio_sample;
    int32_t rtp_audio_channels;
    int32_t rtp_channel_count;
    int32_t rtp_channel_id;
    int32_t rtp_discard_flag;
    int32_t rtp_audio_payload_type;
    int32_t rtp_audio_encode_type;
    int32_t rtp_deinter_lace;
    int32_t rtp_frame_rate;
} VX_RTP_PARAM;

/** The argument of VX_LoadLibrary. */
typedef struct VX_LIBRARY_INFO {
    void* reserved;
    void* module; /**< The module in whose directory the storage adapter is looked for. */
} VX_LIBRARY_INFO;

/**
 * Receives the frames of a file on its worker thread, and after the last one (or a failure, or a stop) one call with
 * null `frame` and `index` and `progress` 100. The records and the bytes they point at are valid during the call
 * only. `sender` identifies the parse; it is not the handle. The callback may call any file function on its own handle
 * except VX_Destroy. Return 0; a negative result makes MP4, ASF and IFV files report the remaining frames without
 * their bytes.
 */
typedef int (*VX_FRAME_CALLBACK)(void* sender, VX_FRAME_INFO* frame, VX_INDEX_INFO* index, uint32_t progress,
                                 void* user);

/** Receives the summary on the worker thread, valid during the call only. Slices, PS and TS files have none. */
typedef int (*VX_FILEINFO_CALLBACK)(void* sender, VX_FILE_INFO* info, void* user);

/* ---- The library ---- */

/** The version, as static text. */
VX_API const char* VX_GetVersion(void);

/** Optional: names another module to look beside for the storage adapter. A null `info` changes nothing. */
VX_API int VX_LoadLibrary(const VX_LIBRARY_INFO* info);

/** Does nothing. Handles that are still alive are destroyed when the library is unloaded. */
VX_API int VX_ReleaseLibrary(void);

/** The VX_PARSE_TYPE that is listed for a stream type. */
VX_API int VX_GetParseType(int streamType, int* parseType);

/** The static text of a result code. */
VX_API int VX_ErrorToString(int code, const char** text);

/* ---- Handles of both roads ---- */

/**
 * Gives up a handle. Calls that are running on it finish first; later ones, and a second VX_Destroy, get
 * VX_ERR_INVALID_HANDLE. A file parse is stopped and waited for: no callback comes after this returns. From inside
 * the handle's own callback it does nothing and returns VX_ERR_CLOSE_THREAD.
 */
VX_API int VX_Destroy(VX_HANDLE handle);

/** The code of the handle's last failure. For a file, the result of the parse from the final callback on. */
VX_API int VX_GetLastError(VX_HANDLE handle);

/* ---- The stream road: one thread at a time on a handle, except for VX_StreamEncryptKey ---- */

/** A stream handle that detects its format; 0 on failure. Buffers grow as needed, whatever `bufferSize` says. */
VX_API VX_HANDLE VX_CreateVexil(int bufferSize);

/** The same for a known VX_STREAM_TYPE; 0 detects. */
VX_API VX_HANDLE VX_CreateVexilEx(int streamType, int bufferSize);

/**
 * Parses the next bytes of the stream (for RTP, exactly one packet). Frames of the previous call that were not fetched
 * are dropped. Frames may point into `data`: keep it until they have been used.
 *
 * DECRYPTION WRITES INTO `data`. Once a key is known, be it from VX_StreamEncryptKey or from the stream itself,
 * encrypted frames are decrypted where they lie, so `data` must be writable memory. Nothing else writes to it.
 *
 * Returns VX_ERR_UNKNOWN_FORMAT while detection needs more bytes (go on feeding: up to 4 MiB are kept),
 * VX_ERR_STREAM_UNSUPPORTED for a format that cannot be parsed as a stream, VX_ERR_BAD_PARAMETER for a negative
 * `length` and VX_ERR_OUT_OF_MEMORY for null `data`. The handle stays usable after every failure.
 */
VX_API int VX_ParseData(VX_HANDLE handle, const uint8_t* data, int length);

/**
 * Takes the oldest finished frame; VX_ERR_LIST_EMPTY and a zeroed record when there is none. Its pointers are valid
 * until the next VX_ParseData, VX_ClearBuffer or VX_Destroy on the handle.
 */
VX_API int VX_GetOneFrame(VX_HANDLE handle, VX_FRAME_INFO* frame);

/** The bytes that wait for the rest of their frame. They live as long as a frame's. */
VX_API int VX_GetRemainData(VX_HANDLE handle, const uint8_t** data, int* length);

/**
 * Declares the end of the input: frames that were only waiting for their successor are queued behind those not yet
 * fetched. VX_ERR_UNKNOWN_FORMAT when no format was recognised.
 */
VX_API int VX_FlushBuffer(VX_HANDLE handle);

/** Drops queued frames and unfinished input, as before a seek. Format, codec knowledge, counters and keys stay. */
VX_API int VX_ClearBuffer(VX_HANDLE handle);

/**
 * Copies a key of type VX_ENCRYPT_AES or VX_ENCRYPT_AES256 for the next VX_ParseData; of several keys set between two
 * such calls only those of the last type count. May be called from another thread during a parse.
 */
VX_API int VX_StreamEncryptKey(VX_HANDLE handle, unsigned keyType, const uint8_t* key, unsigned length);

/** The VX_STREAM_TYPE that was given or detected; 0 while it is undecided. */
VX_API int VX_GetStreamType(VX_HANDLE handle, int* streamType);

/** Applies the RTP settings; `size` is that of the record. Other kinds and other formats are left alone. */
VX_API int VX_SetParam(VX_HANDLE handle, int kind, const VX_RTP_PARAM* param, unsigned size);

/** Reads the RTP settings. `size` is the room in `param` on entry and the bytes written on return. */
VX_API int VX_GetParam(VX_HANDLE handle, int kind, VX_RTP_PARAM* param, unsigned* size);

/* ---- The file road: `path` is a local path or "xrs://user:password@host:port/path" ---- */

/**
 * Opens a file, detects its format and starts the worker; 0 when any of that fails. Callbacks may begin before the
 * call returns. Any callback may be null.
 */
VX_API VX_HANDLE VX_CreateFileParser(const char* path, VX_FRAME_CALLBACK onFrame, void* user);

/** The same for a known VX_STREAM_TYPE; 0 detects. */
VX_API VX_HANDLE VX_CreateFileParserEx(int streamType, const char* path, VX_FRAME_CALLBACK onFrame, void* user);

/** The same with a summary callback. */
VX_API VX_HANDLE VX_CreateFileParserEx1(int streamType, const char* path, VX_FRAME_CALLBACK onFrame,
                                        VX_FILEINFO_CALLBACK onFileInfo, void* user);

/** Parses `length` bytes from offset `start`; the whole file when either is negative. Offsets count from its start. */
VX_API VX_HANDLE VX_CreateSliceParser(const char* path, VX_FRAME_CALLBACK onFrame, void* user, int64_t start,
                                      int64_t length);

/** Only opens the file, so that a key can be set before VX_FileParser; 0 when it cannot be opened. */
VX_API VX_HANDLE VX_CreateFileHandle(int streamType, const char* path);

/**
 * Starts the worker of a handle from VX_CreateFileHandle, once. VX_ERR_FILE_UNSUPPORTED when the format is not
 * recognised or cannot be parsed as a file, VX_ERR_CREATE_THREAD when no worker can be started or one already was.
 */
VX_API int VX_FileParser(VX_HANDLE handle, VX_FRAME_CALLBACK onFrame, VX_FILEINFO_CALLBACK onFileInfo, void* user);

/** Copies a key of type VX_ENCRYPT_AES or VX_ENCRYPT_AES256. It has no effect after VX_FileParser. */
VX_API int VX_FileEncryptKey(VX_HANDLE handle, unsigned keyType, const uint8_t* key, unsigned length);

/** The file's VX_STREAM_TYPE, detected now if need be; 0 when it is not recognised. */
VX_API int VX_GetFileStreamType(VX_HANDLE handle, int* streamType);

/** The progress in percent; 100 when no parse has been started. */
VX_API int VX_GetProcess(VX_HANDLE handle, unsigned* percent);

/** How many entries so far match a VX_INDEX_MASK. The index may be queried during the parse and after it. */
VX_API int VX_GetIndexCount(VX_HANDLE handle, int mask, int* count);

/**
 * Entry `n`. VX_ERR_LIST_EMPTY while the index is empty, VX_ERR_NO_SUCH_INDEX outside it. This reads the frame as
 * VX_GetFrameByIndex does, and so ends the life of the frame read before.
 */
VX_API int VX_GetOneIndex(VX_HANDLE handle, int n, VX_INDEX_INFO* index, void* unused);

/** The first `n` entries that match `mask`; `count` receives how many there were. */
VX_API int VX_GetAllIndex(VX_HANDLE handle, int mask, VX_INDEX_INFO* indexes, void* unused, int n, int* count);

/**
 * Reads the frame of entry `index->fileindex` from the file again; VX_ERR_FILE_READ when its bytes are no longer
 * there. The pointers are valid until the next read by index or VX_Destroy. Reads from inside the callbacks and reads
 * from other threads have separate buffers, so one other thread may read while the callbacks do.
 */
VX_API int VX_GetFrameByIndex(VX_HANDLE handle, const VX_INDEX_INFO* index, VX_FRAME_INFO* frame);

#ifdef __cplusplus
}
#endif

#endif /* VEXIL_H */
