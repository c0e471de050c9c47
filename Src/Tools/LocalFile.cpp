#include "Tools/LocalFile.h"

#include <iterator>

namespace Tovra::Vexil {
namespace {

using Fundo::CLfsFile;

constexpr uint32_t kFlagsOfMode[] = {
    CLfsFile::modeRead,
    CLfsFile::modeWrite,
    CLfsFile::modeReadWrite,
    CLfsFile::modeCreate | CLfsFile::modeReadWrite,
    CLfsFile::modeCreate | CLfsFile::modeWrite,
};

} // namespace

bool CVXFile::Open(const char* path, int mode)
{
    // `path` may be this object's own GetFilePath(), which Close empties.
    std::string newPath = path;
    Close();
    m_path = std::move(newPath);
    return mode >= 0 && mode < std::ssize(kFlagsOfMode) &&
           m_file.open(m_path.c_str(), kFlagsOfMode[mode] | CLfsFile::shareDenyNone);
}

bool CVXFile::Close()
{
    const CVXAutoMutexLock lock(m_closeMutex);
    const bool wasOpen = IsOpen();
    m_path.clear();
    m_file.close();
    return wasOpen;
}

bool CVXFile::Seek(int64_t offset, int whence)
{
    return whence >= kSeekSet && whence <= kSeekEnd && m_file.seek(offset, static_cast<CLfsFile::SeekPosition>(whence));
}

} // namespace Tovra::Vexil
