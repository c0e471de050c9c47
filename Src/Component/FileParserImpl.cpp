#include "Component/FileParserImpl.h"

#include "Component/FrameData.h"
#include "Component/Outcome.h"
#include "Records/PublicFrame.h"

namespace Tovra::Vexil {

Fundo::CVersion CFileParserImpl::getVersion()
{
    return kComponentVersion;
}

bool CFileParserImpl::open(const char* path)
{
    if (!path)
        return Fail(kComponentInvalidHandle);
    const int result = m_driver.Open(m_fileType, path);
    if (result == kOk)
        SetSummary({});
    return Report(result);
}

bool CFileParserImpl::close()
{
    return Report(m_driver.Close());
}

bool CFileParserImpl::startParse(FrameFunction function)
{
    if (!function)
        return Fail(kComponentBadParameter);

    // A parse that is running keeps its function, so the new one is stored only after the driver has agreed. The
    // new worker cannot call it earlier: it waits for this lock when it fetches the summary.
    const CVXAutoMutexLock lock(m_mutex);
    const int result = m_driver.Start(FrameCallBack, FileInfoCallBack, this);
    if (result == kOk)
        m_function.swap(function);
    return Report(result);
}

bool CFileParserImpl::getProcess(unsigned int& process)
{
    return Report(m_driver.GetProcess(process));
}

bool CFileParserImpl::getFrameDataByIndexInfo(InfoMap& info, Memory::TSharedPtr<IVexilData>& data)
{
    return Guarded([&] {
        IndexInfo index{};
        index.fileindex = info["fileindex"];
        index.fileoffset = info["fileoffset"];
        index.bodyoffset = static_cast<int64_t>(static_cast<uint64_t>(index.fileoffset) + info["headerlen"]);

        FrameInfo frame{};
        ExtKXAVIFrameInfo ext{};
        if (const int result = m_driver.GetFrameByIndex(index, frame, &ext); result != kOk)
            return Report(result);
        const FileInfo summary = Summary();
        data = ShareFrameData(frame, ext, &index, &summary, info);
        return true;
    });
}

bool CFileParserImpl::getFileInfo(InfoMap& info)
{
    return Guarded([&] {
        FillFileInfoKeys(Summary(), info);
        return true;
    });
}

bool CFileParserImpl::setExtInfo(const char* name, const void* data, unsigned int len)
{
    if (!name || !data)
        return false;
    const int keyType = KeyTypeFromName(name);
    return keyType == kEncryptNone ||
           Report(m_driver.SetEncryptKey(keyType, static_cast<const uint8_t*>(data), static_cast<int>(len)));
}

bool CFileParserImpl::GetParseType(int* type)
{
    return type ? ReportParseType(m_driver.GetFileStreamType(), *type) : Fail(kComponentBadParameter);
}

int CFileParserImpl::FrameCallBack(void*, VX_FRAME_INFO* frame, IndexInfo* index, uint32_t progress, void* user)
{
    auto& self = *static_cast<CFileParserImpl*>(user);
    // No operation gives the result of the parse, so the final call finds it as its thread's last error.
    if (!frame)
        Report(self.m_driver.GetLastError());
    return Guarded([&] { return self.OnFrame(frame ? *frame : VX_FRAME_INFO{}, index, progress); }) ? 0 : -1;
}

int CFileParserImpl::FileInfoCallBack(void*, FileInfo* summary, void* user)
{
    static_cast<CFileParserImpl*>(user)->SetSummary(*summary);
    return 0;
}

bool CFileParserImpl::OnFrame(VX_FRAME_INFO frame, const IndexInfo* index, uint32_t progress)
{
    // The frame function sees the extension keys of key frames only.
    if (!IsKxavKind(frame.streamtype) || frame.frametype != kFrameVideo || !IsIFrameSubtype(frame.framesubtype))
        CopyToPublicFrame(ExtKXAVIFrameInfo{}, frame);

    const FileInfo summary = Summary();
    InfoMap info;
    CVexilDataImpl data = BuildFrameData(frame, index, &summary, info);
    info["process"] = progress;
    return m_function(info, data);
}

FileInfo CFileParserImpl::Summary()
{
    const CVXAutoMutexLock lock(m_mutex);
    return m_summary;
}

void CFileParserImpl::SetSummary(const FileInfo& summary)
{
    const CVXAutoMutexLock lock(m_mutex);
    m_summary = summary;
}

} // namespace Tovra::Vexil
