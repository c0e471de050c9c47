#include "Tools/FileManipulate.h"

#include "Tools/LocalFile.h"
#include "Tools/XrsFlile/XRSFile.h"
#include "Tools/XrsFlile/XrsUrl.h"

#include <new>
#include <string_view>

namespace Tovra::Vexil {
namespace {

/// Stands for a file that could not be opened.
class CNullFileManip final : public IFileManipulate {
public:
    bool Open(const char*, int) override { return false; }
    bool Close() override { return false; }
    bool IsOpen() override { return false; }
    int64_t Write(const void*, uint64_t) override { return 0; }
    int64_t Read(void*, uint64_t) override { return 0; }
    // Not 0, so that it is never taken for an empty file.
    int64_t GetFileSize() override { return 1; }
    bool Seek(int64_t, int) override { return false; }
    const char* GetFilePath() override { return "Null"; }
};

/// It has no state, so all share one, which needs no memory and is owned by nobody.
FilePtr NullFile()
{
    static CNullFileManip file;
    return FilePtr(FilePtr(), &file);
}

FilePtr NewFileFor(const char* path, int mode)
{
    if (!std::string_view(path).starts_with(kXrsScheme))
        return std::make_shared<CVXFile>();
    if (mode != kOpenRead)
        return NullFile();

    const XrsUrlInfo url = ParseXrsUrl(path).value_or(XrsUrlInfo{});
    const XrsLoginInfo xrs{
        .host = url.host.c_str(), .port = url.port, .user = url.user.c_str(), .password = url.password.c_str()};
    return std::make_shared<CXRSFile>(xrs);
}

} // namespace

FilePtr CreateFileManipulate(const char* path, int mode)
{
    if (!path)
        return NullFile();
    try {
        const FilePtr file = NewFileFor(path, mode);
        return file->Open(path, mode) ? file : NullFile();
    } catch (const std::bad_alloc&) {
        return NullFile();
    }
}

} // namespace Tovra::Vexil
