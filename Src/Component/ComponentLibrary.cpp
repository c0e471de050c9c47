#include "Api/Version.h"
#include "Component/FileParserImpl.h"
#include "Component/Outcome.h"
#include "Component/VexilImpl.h"
#include "Driver/FormatTable.h"

namespace Tovra::Vexil {
namespace {

/// In GBK, by ComponentError.
constexpr const char* kErrorTexts[] = {
    // 成功: success
    "\xB3\xC9\xB9\xA6",
    // 无效句柄: invalid handle
    "\xCE\xDE\xD0\xA7\xBE\xE4\xB1\xFA",
    // 码流类型不支持解析: stream type not supported
    "\xC2\xEB\xC1\xF7\xC0\xE0\xD0\xCD\xB2\xBB\xD6\xA7\xB3\xD6\xBD\xE2\xCE\xF6",
    // 内部线程出错: internal thread error
    "\xC4\xDA\xB2\xBF\xCF\xDF\xB3\xCC\xB3\xF6\xB4\xED",
    // 参数有误: wrong parameter
    "\xB2\xCE\xCA\xFD\xD3\xD0\xCE\xF3",
    // 文件打开出错，可能已被互斥打开: file open failed, perhaps opened exclusively elsewhere
    ("\xCE\xC4\xBC\xFE\xB4\xF2\xBF\xAA\xB3\xF6\xB4\xED\xA3\xAC\xBF\xC9\xC4\xDC\xD2\xD1"
     "\xB1\xBB\xBB\xA5\xB3\xE2\xB4\xF2\xBF\xAA"),
    // 文件读取出错: file read error
    "\xCE\xC4\xBC\xFE\xB6\xC1\xC8\xA1\xB3\xF6\xB4\xED",
    // 码流格式有误，无法继续解析: wrong stream format, parsing cannot go on
    ("\xC2\xEB\xC1\xF7\xB8\xF1\xCA\xBD\xD3\xD0\xCE\xF3\xA3\xAC\xCE\xDE\xB7\xA8\xBC\xCC"
     "\xD0\xF8\xBD\xE2\xCE\xF6"),
    // 内部缓冲溢出: internal buffer overflow
    "\xC4\xDA\xB2\xBF\xBB\xBA\xB3\xE5\xD2\xE7\xB3\xF6",
    // 系统内存不足: out of memory
    "\xCF\xB5\xCD\xB3\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3",
};

/// Is registered for as long as it lives.
template <class Interface, class Implementation>
class CFactory final : public Interface::IFactory {
public:
    explicit CFactory(const char* name) : m_name(name) { this->registerFactory(m_name); }
    ~CFactory() override { this->unregisterFactory(m_name); }

    const char* getLocation() override { return "Local"; }

    Interface* create(const flex_string& streamType) override
    {
        try {
            return new Implementation(GetStreamTypeByName(streamType));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

private:
    const char* m_name;
};

bool InitComponents()
{
    static CFactory<IVexil, CVexilImpl> streamFactory("Vexil");
    static CFactory<IFileParser, CFileParserImpl> fileFactory("FileParser");

    kComponentVersion.print();
    for (int code = 0; code < std::ssize(kErrorTexts); ++code)
        Fundo::setErrorMessage(code, kErrorTexts[code]);
    return true;
}

} // namespace

} // namespace Tovra::Vexil

void initVexilComponentLibrary()
{
    Tovra::Vexil::Guarded(Tovra::Vexil::InitComponents);
}

const char* GetVexilComponentLibraryVersion()
{
    return Tovra::Vexil::kVersionText;
}
