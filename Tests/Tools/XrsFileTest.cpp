/*
 * Runs remote file access against a local adapter library, from parsing an address to reading
 * frames by index. The fixture points the module lookup at the adapter, stores random content in a
 * temporary file and builds addresses for it. The port in an address selects the trouble the
 * adapter makes, so the same reads can be tried against a sound, slow or failing server.
 */
#include "Tools/XrsFlile/XRSFile.h"
#include "Formats/KxavSamples.h"
#include "Support/LogCapture.h"
#include "Support/Media.h"
#include "Support/Roads.h"
#include "Tools/XrsFlile/ModuleLoader.h"
#include "Tools/XrsFlile/XrsUrl.h"
#include "XrsAdapter/XrsAdapter.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace Tovra::Vexil {
namespace {

using namespace Testing;
using namespace std::chrono_literals;

TEST(XrsUrl, SplitsAtTheLastAtSignAndRefusesEmptyParts)
{
    const XrsUrlInfo url = ParseXrsUrl("xrs://user:p:w@d@nas:8080/vol1/rec.bin").value();
    EXPECT_EQ(std::tie(url.user, url.password, url.host, url.port, url.path),
              std::tuple("user", "p:w@d", "nas", 8080, "vol1/rec.bin"));
    EXPECT_EQ(ParseXrsUrl("xrs://u:p@h:99999999999/").value().port, 0);

    // In the last address the split falls at the sign inside the path, which leaves "b" without a
    // port.
    for (const char* address :
         {"xrs://", "ftp://u:p@h:1/f", "xrs://u@h:1/f", "xrs://:p@h:1/f", "xrs://u:@h:1/f", "xrs://u:p@:1/f",
          "xrs://u:p@h:/f", "xrs://u:p@h:1", "xrs://u:p/f", "xrs://u:p@h/f", "xrs://u:p@h:1/a@b"})
        EXPECT_FALSE(ParseXrsUrl(address)) << address;
}

// Every test ends with a check that neither the user name nor the password reached the log. The
// module lookup is set back in the destructor's body, before the adapter member is released.
class XrsFile : public testing::Test {
protected:
    XrsFile() { SetModuleInstance(adapter.get()); }

    ~XrsFile() override
    {
        SetModuleInstance(Os::ThisModule());
        EXPECT_FALSE(log.Contains(XRS_USER));
        EXPECT_FALSE(log.Contains(XRS_PASSWORD));
    }

    // The adapter takes the host for a folder, so the file's directory, slashes included, stands
    // in that place.
    static std::string Address(const TempFile& file, int port = XRS_PORT_SOUND,
                               const std::string& password = XRS_PASSWORD)
    {
        const std::filesystem::path path = file.Path();
        return "xrs://" XRS_USER ":" + password + "@" + path.parent_path().string() + ":" + std::to_string(port) + "/" +
               path.filename().string();
    }

    std::unique_ptr<CXRSFile> Open(int port, std::chrono::milliseconds stallLimit)
    {
        const std::string folder = std::filesystem::path(stored.Path()).parent_path();
        auto file = std::make_unique<CXRSFile>(
            XrsLoginInfo{.host = folder.c_str(), .port = port, .user = XRS_USER, .password = XRS_PASSWORD}, stallLimit);
        EXPECT_TRUE(file->Open(Address(stored, port).c_str(), kOpenRead));
        return file;
    }

    static bool Opens(const std::string& address, int mode = kOpenRead)
    {
        return CreateFileManipulate(address.c_str(), mode)->IsOpen();
    }

    const Os::Module adapter = LoadDll(VEXIL_XRS_ADAPTER);
    // Must stay ahead of stored, which is initialised from it.
    const Bytes content = RandomBytes(1000);
    const TempFile stored{content};
    Bytes buffer = Bytes(2000);
    LogCapture log;
};

TEST_F(XrsFile, WaitsForLateDataButNotAtTheEnd)
{
    // The limit is so long that it cannot end the read; one that waited at the end of the file
    // would hang.
    const auto file = Open(XRS_PORT_SLOW, 24h);
    ASSERT_TRUE(file->Seek(250, kSeekSet));
    EXPECT_EQ(file->GetFileSize(), 1000);
    // The adapter gives 100 bytes at most, so these 750 need at least eight portions with empty
    // answers between them.
    ASSERT_EQ(file->Read(buffer.data(), buffer.size()), 750);
    EXPECT_EQ(Slice(buffer, 0, 750), Slice(content, 250));
    EXPECT_EQ(file->Read(buffer.data(), 1), 0);
    EXPECT_FALSE(file->Seek(-1, kSeekSet));
}

TEST_F(XrsFile, TroubleBeforeTheEndIsAFailure)
{
    for (const int port : {XRS_PORT_STALLS, XRS_PORT_LOSES_FILE, XRS_PORT_FAILS}) {
        SCOPED_TRACE(port);
        const auto file = Open(port, 5ms);
        // Bytes that arrived before the trouble are still delivered, and the failure shows in the
        // next call.
        EXPECT_EQ(file->Read(buffer.data(), buffer.size()), XRS_TROUBLE_OFFSET);
        EXPECT_EQ(file->Read(buffer.data(), 1), -1);
        EXPECT_EQ(file->IsOpen(), port != XRS_PORT_LOSES_FILE);
    }
}

TEST_F(XrsFile, OpensOnlyForReadingAndWithTheRightLogin)
{
    EXPECT_TRUE(Opens(Address(stored)));
    EXPECT_FALSE(Opens(Address(stored), 1));
    EXPECT_FALSE(Opens(Address(stored, XRS_PORT_SOUND, XRS_PASSWORD "x")));
    EXPECT_FALSE(Opens(Address(stored) + ".missing"));
    // With no host given, the last at sign is the one in the password. The address must be refused
    // without its text being logged.
    EXPECT_FALSE(Opens("xrs://" XRS_USER ":" XRS_PASSWORD));
}

TEST_F(XrsFile, WorkerThreadParsesAndFramesAreReadByIndex)
{
    const TempFile recording(BuildKxav(KxavClip(H264Clip(), kKxavCodecH264)));
    const FileRoad local(recording.Path());
    const FileRoad remote(Address(recording));
    EXPECT_EQ(remote.result, VX_OK);
    ASSERT_EQ(remote.frames.size(), 2U * kClipFrames);
    EXPECT_EQ(Bodies(remote.frames), Bodies(local.frames));
    // Out of order, so that reading has to move both back and forward in the remote file.
    for (const int n : {39, 0, 20})
        EXPECT_EQ(ReadByIndex(remote.Handle(), n).value().body, local.frames[n].body);

    for (const int port : {XRS_PORT_LOSES_FILE, XRS_PORT_FAILS})
        EXPECT_EQ(FileRoad(Address(recording, port), VX_STREAM_KXAV).result, VX_ERR_FILE_READ) << port;
}

TEST_F(XrsFile, LooksForTheAdapterBesideTheNamedModule)
{
    const Os::Module systemLibrary = Os::LoadModule("libm.so.6");
    ASSERT_TRUE(systemLibrary);
    // The adapter is looked for in the folder of this module, where it does not lie, so no handle
    // is created.
    const VX_LIBRARY_INFO elsewhere{.module = systemLibrary.get()};
    ASSERT_EQ(VX_LoadLibrary(&elsewhere), VX_OK);
    EXPECT_EQ(VX_CreateFileHandle(VX_STREAM_UNKNOWN, Address(stored).c_str()), 0);
    EXPECT_TRUE(log.Contains("Load XRSAdapter library fail"));

    // A handle, an address inside a module, and a value that is neither.
    EXPECT_THAT(GetModuleDir(systemLibrary.get()), testing::StartsWith("/"));
    EXPECT_EQ(GetModuleDir(Os::FindSymbol(systemLibrary, "signgam")), GetModuleDir(systemLibrary.get()));
    EXPECT_EQ(GetModuleDir(buffer.data()), "./");
    EXPECT_FALSE(LoadDll("libm.so.6"));
}

} // namespace
} // namespace Tovra::Vexil
