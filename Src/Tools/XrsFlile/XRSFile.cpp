#include "Tools/XrsFlile/XRSFile.h"

#include "Tools/Log.h"
#include "Tools/XrsFlile/ModuleLoader.h"
#include "Tools/XrsFlile/XrsUrl.h"

#include <algorithm>
#include <thread>

namespace Tovra::Vexil {
namespace {

constexpr char kAdapterName[] = "XRSAdapter64.dll";
constexpr int kXrsTrue = 1;
constexpr int kXrsOpenMode = 1;
constexpr int kXrsNoDataYet = 0;
constexpr int kXrsFileLost = -1;
constexpr std::chrono::milliseconds kRetryPause{1};

template <class Function>
void Resolve(const Os::Module& module, const char* name, Function*& function)
{
    function = reinterpret_cast<Function*>(Os::FindSymbol(module, name));
}

} // namespace

CXRSFile::CXRSFile(const XrsLoginInfo& login, std::chrono::milliseconds stallLimit) : m_stallLimit(stallLimit)
{
    m_initialised = Init(login);
}

CXRSFile::~CXRSFile()
{
    Close();
    if (m_api.xrsClose && IsLoggedIn())
        m_api.xrsClose(m_adapter);
}

bool CXRSFile::Init(const XrsLoginInfo& login)
{
    m_module = LoadModuleDll(kAdapterName);
    if (!m_module) {
        VX_LOG(kLogError, "Load XRSAdapter library fail");
        return false;
    }
    Resolve(m_module, "xrsCreate", m_api.xrsCreate);
    Resolve(m_module, "xrsClose", m_api.xrsClose);
    Resolve(m_module, "xrsOpenFile", m_api.xrsOpenFile);
    Resolve(m_module, "xrsRead", m_api.xrsRead);
    Resolve(m_module, "xrsSeek", m_api.xrsSeek);
    Resolve(m_module, "xrsTell", m_api.xrsTell);
    Resolve(m_module, "xrsCloseFile", m_api.xrsCloseFile);
    Resolve(m_module, "isXRSHandleValid", m_api.isXRSHandleValid);
    Resolve(m_module, "isXRSFileHandleValid", m_api.isXRSFileHandleValid);
    if (!m_api.xrsCreate)
        return false;
    m_adapter = m_api.xrsCreate(&login);
    return true;
}

bool CXRSFile::IsLoggedIn() const
{
    return m_initialised && m_api.isXRSHandleValid && m_api.isXRSHandleValid(m_adapter) != 0;
}

bool CXRSFile::Open(const char* path, int mode)
{
    if (mode != kOpenRead || !m_api.xrsOpenFile || !m_api.isXRSFileHandleValid || !IsLoggedIn())
        return false;
    Close();
    m_path = path;
    m_size = -1;
    const XrsUrlInfo url = ParseXrsUrl(m_path).value_or(XrsUrlInfo{});
    m_file = m_api.xrsOpenFile(m_adapter, url.path.c_str(), kXrsOpenMode);
    return IsOpen();
}

bool CXRSFile::Close()
{
    if (m_api.xrsCloseFile && IsOpen())
        m_api.xrsCloseFile(m_file);
    m_file = nullptr;
    m_lost = false;
    return m_initialised;
}

bool CXRSFile::IsOpen()
{
    return m_initialised && m_api.isXRSFileHandleValid && m_api.isXRSFileHandleValid(m_file) == kXrsTrue;
}

int64_t CXRSFile::Read(void* buffer, uint64_t length)
{
    uint64_t done = 0;
    while (done < length) {
        // The adapter answers with an int.
        const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(length - done, INT32_MAX));
        const int64_t count = ReadSome(static_cast<uint8_t*>(buffer) + done, wanted);
        if (count < 0 && done == 0)
            return -1;
        if (count <= 0)
            break;
        done += count;
    }
    return static_cast<int64_t>(done);
}

/// At least one byte, or 0 at the end, or -1 for a failure.
int64_t CXRSFile::ReadSome(uint8_t* buffer, uint32_t length)
{
    if (!IsOpen())
        return m_lost || m_file ? -1 : 0;
    if (!m_api.xrsRead)
        return -1;

    int answer = m_api.xrsRead(m_file, buffer, length);
    // The adapter has no answer that means "end of file": only the size tells that from data that is late.
    const bool atEnd = answer <= 0 && IsAtEnd();
    const auto deadline = std::chrono::steady_clock::now() + m_stallLimit;
    while (answer == kXrsNoDataYet && !atEnd && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kRetryPause);
        answer = m_api.xrsRead(m_file, buffer, length);
    }

    if (answer > 0)
        return static_cast<uint32_t>(answer) <= length ? answer : -1;
    if (answer == kXrsFileLost) {
        Close();
        m_lost = !atEnd;
    }
    const bool sizeUnknown = m_size < 0;
    return atEnd || (answer == kXrsNoDataYet && sizeUnknown) ? 0 : -1;
}

bool CXRSFile::IsAtEnd()
{
    return GetFileSize() >= 0 && m_api.xrsTell(m_file) >= m_size;
}

int64_t CXRSFile::GetFileSize()
{
    if (m_size >= 0 || !m_api.xrsTell || !IsOpen())
        return m_size;

    const int64_t position = m_api.xrsTell(m_file);
    if (position < 0 || !Seek(0, kSeekEnd))
        return -1;
    const int64_t size = m_api.xrsTell(m_file);
    if (Seek(position, kSeekSet) && size >= 0)
        m_size = size;
    return m_size;
}

bool CXRSFile::Seek(int64_t offset, int whence)
{
    return m_api.xrsSeek && IsOpen() && m_api.xrsSeek(m_file, offset, whence) == kXrsTrue;
}

} // namespace Tovra::Vexil
