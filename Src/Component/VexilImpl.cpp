/*
 * Translates calls of the component interface into calls on the stream driver: put feeds bytes in,
 * get takes one frame out, and the others pass on settings and questions. Operations that go
 * through Report replace the framework's last error even on success, while get reports nothing
 * when the driver has no frame to give.
 */
#include "Component/VexilImpl.h"

#include "Component/ComponentValues.h"
#include "Component/FrameData.h"
#include "Component/Outcome.h"

namespace Tovra::Vexil {

Fundo::CVersion CVexilImpl::getVersion()
{
    return kComponentVersion;
}

bool CVexilImpl::put(const void* data, unsigned int len)
{
    return Report(m_driver.ParseData(static_cast<const uint8_t*>(data), static_cast<int>(len)));
}

bool CVexilImpl::get(InfoMap& info, Memory::TSharedPtr<IVexilData>& data)
{
    FrameInfo frame{};
    ExtKXAVIFrameInfo ext{};
    if (m_driver.GetOneFrame(frame, ext) != kOk)
        return false;
    // Sharing the frame may allocate, and a std::bad_alloc must not leave the interface: it
    // becomes false with kComponentOutOfMemory.
    return Guarded([&] {
        data = ShareFrameData(frame, ext, nullptr, nullptr, info);
        return true;
    });
}

bool CVexilImpl::clearBuffer()
{
    return Report(m_driver.ClearBuffer());
}

bool CVexilImpl::setParam(const char* name, long long value)
{
    return name && m_driver.SetParam(name, value);
}

bool CVexilImpl::getParam(const char* name, long long& value)
{
    if (!name)
        return false;
    // Works on a copy, so that the caller's value changes only on success.
    int64_t answer = value;
    if (std::string_view(name) == "streamtype")
        answer = ToComponentStreamType(m_driver.GetStreamType());
    else if (!m_driver.GetParam(name, answer))
        return false;
    value = answer;
    return true;
}

bool CVexilImpl::setExtInfo(const char* name, const void* data, unsigned int len)
{
    if (!name || !data)
        return false;
    // An unknown name ends in false without a report.
    const int keyType = KeyTypeFromName(name);
    return keyType != kEncryptNone &&
           Report(m_driver.SetEncryptKey(keyType, static_cast<const uint8_t*>(data), static_cast<int>(len)));
}

bool CVexilImpl::GetParseType(int* type)
{
    return type ? ReportParseType(m_driver.GetStreamType(), *type) : Fail(kComponentBadParameter);
}

} // namespace Tovra::Vexil
