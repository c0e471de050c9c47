#pragma once

#include "Os/Module.h"
#include "Tools/FileManipulate.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace Tovra::Vexil {

/// What the adapter's xrsCreate takes. The texts are valid during that call only.
struct XrsLoginInfo {
    const char* host;
    int32_t port;
    int32_t reserved1 = 0;
    const char* user;
    const char* password;
    uint8_t reserved2[120] = {};
};

static_assert(sizeof(XrsLoginInfo) == 152);
static_assert(offsetof(XrsLoginInfo, port) == 8 && offsetof(XrsLoginInfo, user) == 16 &&
              offsetof(XrsLoginInfo, password) == 24);

/// A read-only file on a storage server, reached through the adapter module that lies beside this library.
class CXRSFile final : public IFileManipulate {
public:
    /// A read gives up once the adapter has had no data for `stallLimit`.
    explicit CXRSFile(const XrsLoginInfo& login, std::chrono::milliseconds stallLimit = std::chrono::seconds(3));
    ~CXRSFile() override;

    bool Open(const char* path, int mode) override;
    bool Close() override;
    bool IsOpen() override;
    int64_t Write(const void*, uint64_t) override { return 0; }
    int64_t Read(void* buffer, uint64_t length) override;
    /// -1 when the adapter cannot tell.
    int64_t GetFileSize() override;
    bool Seek(int64_t offset, int whence) override;
    const char* GetFilePath() override { return m_path.c_str(); }

private:
    /// Each is null when the adapter does not export it.
    struct EntryPoints {
        void* (*xrsCreate)(const XrsLoginInfo* login);
        void (*xrsClose)(void* adapter);
        void* (*xrsOpenFile)(void* adapter, const char* path, int mode);
        int (*xrsRead)(void* file, void* buffer, uint32_t length);
        int (*xrsSeek)(void* file, int64_t offset, int whence);
        int64_t (*xrsTell)(void* file);
        void (*xrsCloseFile)(void* file);
        int (*isXRSHandleValid)(void* adapter);
        int (*isXRSFileHandleValid)(void* file);
    };

    bool Init(const XrsLoginInfo& login);
    bool IsLoggedIn() const;
    int64_t ReadSome(uint8_t* buffer, uint32_t length);
    bool IsAtEnd();

    Os::Module m_module;
    EntryPoints m_api{};
    std::chrono::milliseconds m_stallLimit;
    bool m_initialised = false;
    void* m_adapter = nullptr;
    void* m_file = nullptr;
    bool m_lost = false; ///< The adapter gave up on the file before its end.
    std::string m_path;
    int64_t m_size = -1;
};

} // namespace Tovra::Vexil
