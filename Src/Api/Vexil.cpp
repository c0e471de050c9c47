/*
 * Implements the C interface on top of one global handle table. A call on a handle takes a lease
 * of the driver, forwards the arguments and returns the driver's code; the lease keeps the driver
 * alive until the call returns, even if another thread destroys the handle meanwhile. Stream and
 * file handles share one number range, but a function for one kind answers kErrInvalidHandle for
 * the other. Creators return 0 on failure, and VX_Destroy gives a handle back.
 */
#include "Vexil.h"

#include "Api/HandleMgr.h"
#include "Api/Version.h"
#include "Driver/FormatTable.h"
#include "Records/PublicFrame.h"
#include "Records/ZeroRecord.h"
#include "Tools/XrsFlile/ModuleLoader.h"

using namespace Tovra::Vexil;

namespace {

// Constant-initialized, so the table is ready before any constructor that runs at load time could
// call in. Its destructor destroys the handles that callers left open.
constinit CHandleMgr g_handles;

constexpr VX_HANDLE kNoHandle = 0;

// Indexed by error code from 0 to 17, so a new text has to stand at the position of its code.
constexpr const char* kErrorTexts[] = {
    "Success!",
    "Invalid handle!",
    "File type no supported!",
    "Stream type no supported!",
    "Create thread failed!",
    "Close thread failed!",
    "Null parameters",
    "Index out of range",
    "File size is 0",
    "File bad formatted!",
    "File read error!",
    "File open error!",
    "Buffer inside dll is overflow!",
    "System is out of memory!",
    "list is empty",
    "IVS version is wrong!",
    "IVS object count out of range!",
    "IVS parse type is not supported!",
};

// Ties a driver's setting name to its field in the public structure, so VX_SetParam and
// VX_GetParam walk the same table.
struct RtpSetting {
    std::string_view name;
    int32_t VX_RTP_PARAM::*field;
};

/// In the order in which they are applied. An encode type makes its container anew, so the settings that the
/// containers hold come after both encode types.
constexpr RtpSetting kRtpSettings[] = {
    {"rtp_payload_type", &VX_RTP_PARAM::rtp_payload_type},
    {"rtp_encode_type", &VX_RTP_PARAM::rtp_encode_type},
    {"rtp_audio_payload_type", &VX_RTP_PARAM::rtp_audio_payload_type},
    {"rtp_audio_encode_type", &VX_RTP_PARAM::rtp_audio_encode_type},
    {"rtp_audio_sample", &VX_RTP_PARAM::rtp_audio_sample},
    {"rtp_audio_channels", &VX_RTP_PARAM::rtp_audio_channels},
    {"rtp_channel_count", &VX_RTP_PARAM::rtp_channel_count},
    {"rtp_channel_id", &VX_RTP_PARAM::rtp_channel_id},
    {"rtp_discard_flag", &VX_RTP_PARAM::rtp_discard_flag},
    {"rtp_deinter_lace", &VX_RTP_PARAM::rtp_deinter_lace},
    {"rtp_frame_rate", &VX_RTP_PARAM::rtp_frame_rate},
};

// Callers pass this structure by address and size, so a change of its layout has to stop the
// build.
static_assert(sizeof(VX_RTP_PARAM) == 48 && offsetof(VX_RTP_PARAM, rtp_payload_type) == 8);

/// Lets `get` fill zeroed records, and hands them out whatever its result.
template <class Get>
int GetPublicFrame(VX_FRAME_INFO& out, Get get)
{
    FrameInfo frame;
    ExtKXAVIFrameInfo ext;
    ZeroRecord(frame);
    ZeroRecord(ext);
    const int result = get(frame, ext);
    CopyToPublicFrame(frame, out);
    CopyToPublicFrame(ext, out);
    return result;
}

/// Gives a new file driver a handle, and takes it back unless `open` succeeds.
template <class Open>
VX_HANDLE CreateFileHandle(Open open)
{
    // A full table and a failed creation both end as kNoHandle, which the steps below accept:
    // AcquireFile gives an empty lease for it, and DestroyHandle just reports an invalid handle.
    const VX_HANDLE handle = NoThrow([] { return g_handles.AllocSlot(std::make_unique<CFileAnalyzer>()); }, kNoHandle);
    if (const auto file = g_handles.AcquireFile(handle); file && open(file) == kOk)
        return handle;
    // The lease ended with the if statement above, so this drops the creator's use with no use of
    // this function left on the driver.
    g_handles.DestroyHandle(handle);
    return kNoHandle;
}

} // namespace

const char* VX_GetVersion(void)
{
    return kVersionText;
}

// A null info is accepted and leaves the module instance as it was.
int VX_LoadLibrary(const VX_LIBRARY_INFO* info)
{
    if (info)
        SetModuleInstance(info->module);
    return kOk;
}

// Releases nothing: open handles stay usable until VX_Destroy or the end of the table.
int VX_ReleaseLibrary(void)
{
    return kOk;
}

int VX_GetParseType(int streamType, int* parseType)
{
    if (!parseType)
        return kErrBadParameter;
    *parseType = GetParseTypeByStreamType(streamType);
    return kOk;
}

// An unknown code is no failure: 18 or -1 gives "Unknown error!" and kOk. The text is a constant
// that the caller must not free.
int VX_ErrorToString(int code, const char** text)
{
    if (!text)
        return kErrBadParameter;
    *text = code >= 0 && code < std::ssize(kErrorTexts) ? kErrorTexts[code] : "Unknown error!";
    return kOk;
}

// From a file's own worker, as inside its callbacks, this returns kErrCloseThread and the handle
// lives on. From other threads it closes the file even while other calls still hold the driver;
// the last of them to return deletes it.
int VX_Destroy(VX_HANDLE handle)
{
    return g_handles.DestroyHandle(handle);
}

int VX_GetLastError(VX_HANDLE handle)
{
    return g_handles.GetHandleError(handle);
}

VX_HANDLE VX_CreateVexil(int bufferSize)
{
    return VX_CreateVexilEx(kStreamUnknown, bufferSize);
}

// The buffer size has no effect. The result is 0 when all slots are taken or the driver cannot be
// created.
VX_HANDLE VX_CreateVexilEx(int streamType, int /*bufferSize*/)
{
    return NoThrow([=] { return g_handles.AllocSlot(std::make_unique<CStreamAnalyzer>(streamType)); }, kNoHandle);
}

int VX_ParseData(VX_HANDLE handle, const uint8_t* data, int length)
{
    // The lease needs a name: a temporary would end with this statement and could let the driver
    // go before ParseData runs.
    const auto stream = g_handles.AcquireStream(handle);
    return stream ? stream->ParseData(data, length) : kErrInvalidHandle;
}

int VX_GetOneFrame(VX_HANDLE handle, VX_FRAME_INFO* frame)
{
    const auto stream = g_handles.AcquireStream(handle);
    if (!stream)
        return kErrInvalidHandle;
    // Both checks come before GetPublicFrame, so these two errors leave the caller's frame
    // untouched, while a failure inside the driver still overwrites it.
    if (!frame)
        return kErrBadParameter;
    return GetPublicFrame(*frame, [&](auto& record, auto& ext) { return stream->GetOneFrame(record, ext); });
}

int VX_GetRemainData(VX_HANDLE handle, const uint8_t** data, int* length)
{
    const auto stream = g_handles.AcquireStream(handle);
    return stream ? stream->GetRemainData(data, length) : kErrInvalidHandle;
}

int VX_FlushBuffer(VX_HANDLE handle)
{
    const auto stream = g_handles.AcquireStream(handle);
    return stream ? stream->FlushBuffer() : kErrInvalidHandle;
}

int VX_ClearBuffer(VX_HANDLE handle)
{
    const auto stream = g_handles.AcquireStream(handle);
    return stream ? stream->ClearBuffer() : kErrInvalidHandle;
}

int VX_StreamEncryptKey(VX_HANDLE handle, unsigned keyType, const uint8_t* key, unsigned length)
{
    const auto stream = g_handles.AcquireStream(handle);
    return stream ? stream->SetEncryptKey(static_cast<int>(keyType), key, static_cast<int>(length)) : kErrInvalidHandle;
}

int VX_GetStreamType(VX_HANDLE handle, int* streamType)
{
    // The pointer is judged before the handle, so a call with both wrong gets kErrBadParameter.
    // With a good pointer and a dead handle, the caller still receives kStreamUnknown.
    if (!streamType)
        return kErrBadParameter;
    const auto stream = g_handles.AcquireStream(handle);
    *streamType = stream ? stream->GetStreamType() : kStreamUnknown;
    return stream ? kOk : kErrInvalidHandle;
}

int VX_SetParam(VX_HANDLE handle, int kind, const VX_RTP_PARAM* param, unsigned size)
{
    if (!param)
        return kErrBadParameter;
    const auto stream = g_handles.AcquireStream(handle);
    if (!stream)
        return kErrInvalidHandle;
    // Other kinds are accepted without effect, and their size is not looked at.
    if (kind != VX_PARAM_RTP)
        return kOk;
    // A larger structure passes, and only the part known here is read. A smaller one is refused
    // before any setting is applied.
    if (size < sizeof *param)
        return kErrBadParameter;

    // The cast to unsigned drops the sign, so a field of -1 reaches the driver as 4294967295.
    for (const RtpSetting& setting : kRtpSettings)
        stream->SetParam(setting.name, static_cast<uint32_t>(param->*setting.field));
    return kOk;
}

int VX_GetParam(VX_HANDLE handle, int kind, VX_RTP_PARAM* param, unsigned* size)
{
    if (!param || !size)
        return kErrBadParameter;
    const auto stream = g_handles.AcquireStream(handle);
    if (!stream)
        return kErrInvalidHandle;
    // A size of 0 with kOk tells the caller that nothing was written for this kind.
    if (kind != VX_PARAM_RTP) {
        *size = 0;
        return kOk;
    }
    // On entry the size is the room the caller has; on success it becomes the number of bytes
    // written.
    if (*size < sizeof *param)
        return kErrBadParameter;

    for (const RtpSetting& setting : kRtpSettings) {
        // Starts at 0 for each setting, so one that the driver leaves unwritten does not repeat
        // the value before it.
        int64_t value = 0;
        stream->GetParam(setting.name, value);
        // Narrowing back to 32 bits turns 4294967295 into -1 again, which undoes the cast in
        // VX_SetParam.
        param->*setting.field = static_cast<int32_t>(value);
    }
    *size = sizeof *param;
    return kOk;
}

VX_HANDLE VX_CreateFileParser(const char* path, VX_FRAME_CALLBACK onFrame, void* user)
{
    return VX_CreateFileParserEx1(kStreamUnknown, path, onFrame, nullptr, user);
}

VX_HANDLE VX_CreateFileParserEx(int streamType, const char* path, VX_FRAME_CALLBACK onFrame, void* user)
{
    return VX_CreateFileParserEx1(streamType, path, onFrame, nullptr, user);
}

// The other two whole-file creators end here with no file-info callback. The handle is returned
// only if the driver both opens and starts; otherwise it is destroyed before the caller sees it.
VX_HANDLE VX_CreateFileParserEx1(int streamType, const char* path, VX_FRAME_CALLBACK onFrame,
                                 VX_FILEINFO_CALLBACK onFileInfo, void* user)
{
    return CreateFileHandle(
        [&](auto& file) { return file->OpenAndStart(streamType, path, onFrame, onFileInfo, user); });
}

VX_HANDLE VX_CreateSliceParser(const char* path, VX_FRAME_CALLBACK onFrame, void* user, int64_t start, int64_t length)
{
    return CreateFileHandle([&](auto& file) {
        // The range has to be set before the driver starts, as OpenAndStart leaves no later moment
        // for it.
        file->SetRange(start, length);
        return file->OpenAndStart(kStreamUnknown, path, onFrame, nullptr, user);
    });
}

// Opens the file without starting it, so the caller can still set a key with VX_FileEncryptKey
// before VX_FileParser starts the work.
VX_HANDLE VX_CreateFileHandle(int streamType, const char* path)
{
    return CreateFileHandle([&](auto& file) { return file->Open(streamType, path); });
}

// The second step after VX_CreateFileHandle. A failed start leaves the handle alive, unlike in the
// creators, so the caller still has to destroy it.
int VX_FileParser(VX_HANDLE handle, VX_FRAME_CALLBACK onFrame, VX_FILEINFO_CALLBACK onFileInfo, void* user)
{
    const auto file = g_handles.AcquireFile(handle);
    return file ? file->Start(onFrame, onFileInfo, user) : kErrInvalidHandle;
}

int VX_FileEncryptKey(VX_HANDLE handle, unsigned keyType, const uint8_t* key, unsigned length)
{
    const auto file = g_handles.AcquireFile(handle);
    return file ? file->SetEncryptKey(static_cast<int>(keyType), key, static_cast<int>(length)) : kErrInvalidHandle;
}

int VX_GetFileStreamType(VX_HANDLE handle, int* streamType)
{
    // Same order as in VX_GetStreamType: first the pointer, then the handle, and kStreamUnknown
    // for a dead one.
    if (!streamType)
        return kErrBadParameter;
    const auto file = g_handles.AcquireFile(handle);
    *streamType = file ? file->GetFileStreamType() : kStreamUnknown;
    return file ? kOk : kErrInvalidHandle;
}

int VX_GetProcess(VX_HANDLE handle, unsigned* percent)
{
    const auto file = g_handles.AcquireFile(handle);
    if (!file)
        return kErrInvalidHandle;
    // Here the handle is judged first, so a null pointer is reported only for a live file handle.
    // The index functions below keep the same order.
    return percent ? file->GetProcess(*percent) : kErrBadParameter;
}

int VX_GetIndexCount(VX_HANDLE handle, int mask, int* count)
{
    const auto file = g_handles.AcquireFile(handle);
    if (!file)
        return kErrInvalidHandle;
    return count ? file->GetIndexCount(mask, *count) : kErrBadParameter;
}

int VX_GetOneIndex(VX_HANDLE handle, int n, VX_INDEX_INFO* index, void* /*unused*/)
{
    const auto file = g_handles.AcquireFile(handle);
    if (!file)
        return kErrInvalidHandle;
    // Only there because GetOneIndex takes a frame record; its content is dropped, and the caller
    // gets the index alone.
    FrameInfo frame{};
    return index ? file->GetOneIndex(n, *index, frame, nullptr) : kErrBadParameter;
}

int VX_GetAllIndex(VX_HANDLE handle, int mask, VX_INDEX_INFO* indexes, void* /*unused*/, int n, int* count)
{
    const auto file = g_handles.AcquireFile(handle);
    if (!file)
        return kErrInvalidHandle;
    return indexes && count ? file->GetAllIndex(mask, indexes, nullptr, n, *count) : kErrBadParameter;
}

int VX_GetFrameByIndex(VX_HANDLE handle, const VX_INDEX_INFO* index, VX_FRAME_INFO* frame)
{
    const auto file = g_handles.AcquireFile(handle);
    if (!file)
        return kErrInvalidHandle;
    if (!frame)
        return kErrBadParameter;
    // A null index is refused inside the lambda, so the caller's frame is still filled from the
    // zeroed records, while a null frame or a dead handle returns before that.
    return GetPublicFrame(*frame, [&](auto& record, auto& ext) {
        if (!index)
            return kErrBadParameter;
        // The driver works on a copy, so the caller's entry stays as it is.
        IndexInfo entry = *index;
        return file->GetFrameByIndex(entry, record, &ext);
    });
}
