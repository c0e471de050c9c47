#pragma once

#include "Fundo/LfsFile.h"
#include "Tools/FileManipulate.h"
#include "Tools/Mutex.h"

#include <string>

namespace Tovra::Vexil {

/// A file on a local disk. The modes are 0 read, 1 write, 2 both, 3 create for both, 4 create for writing.
class CVXFile final : public IFileManipulate {
public:
    bool Open(const char* path, int mode) override;
    bool Close() override;
    bool IsOpen() override { return m_file.isOpen(); }
    int64_t Write(const void* buffer, uint64_t length) override { return IsOpen() ? m_file.write(buffer, length) : 0; }
    int64_t Read(void* buffer, uint64_t length) override { return IsOpen() ? m_file.read(buffer, length) : 0; }
    int64_t GetFileSize() override { return IsOpen() ? m_file.getLength() : 0; }
    bool Seek(int64_t offset, int whence) override;
    const char* GetFilePath() override { return m_path.c_str(); }

private:
    std::string m_path;
    CVXMutex m_closeMutex;
    Fundo::CLfsFile m_file;
};

} // namespace Tovra::Vexil
