// Lists the frames of a recording three times through the object interfaces: as a stream, as a file, and by index.
// Usage: ComponentHost FILE [AES-KEY-FILE]

#include <VexilComponents.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <iterator>
#include <numeric>
#include <vector>

using namespace Tovra;
using namespace Tovra::Vexil;

namespace {

// The sum of the payload's bytes lets the three listings be compared: a frame with the same
// content prints the same sum on each road.
void Print(const char* road, InfoMap& info, IVexilData& data)
{
    const auto* payload = reinterpret_cast<const unsigned char*>(data.getStreamBuffer());
    std::printf("%s %c: %lld ms, %u bytes, sum %u\n", road, static_cast<char>(info["frametype"]), info["timestamp"],
                data.getStreamLen(), std::accumulate(payload, payload + data.getStreamLen(), 0U));
}

// A template because the stream parser and the file parser both take the key through `setExtInfo`.
// An empty key sets nothing and counts as success.
template <class Parser>
bool SetKey(Parser& parser, const std::string& key)
{
    return key.empty() || parser.setExtInfo("encryptkey_aes", key.data(), static_cast<unsigned>(key.size()));
}

bool ListStream(IVexil& parser, const char* path, const std::string& key)
{
    if (!SetKey(parser, key))
        return false;

    std::ifstream file(path, std::ios::binary);
    char chunk[4096];
    // The count decides and not the state of the stream, since a short last read sets the fail bit
    // and still brings bytes: 5000 bytes come as 4096 and 904.
    while (file.read(chunk, sizeof chunk).gcount() > 0) {
        // "Unsupported" is also the answer while detection needs more bytes.
        if (!parser.put(chunk, static_cast<unsigned>(file.gcount())) && Fundo::getLastError() != kComponentUnsupported)
            return false;
        Memory::TSharedPtr<IVexilData> data;
        // The map is cleared between frames so that entries of one frame do not linger in the
        // next.
        for (InfoMap info; parser.get(info, data); info.clear())
            Print("stream", info, *data);
    }
    return true;
}

bool ListFile(IFileParser& parser, const char* path, const std::string& key)
{
    std::vector<InfoMap> entries;
    std::promise<int> finished;
    // Collects a copy of each frame's info for the reads by index below. It refers to locals of
    // this function, so once the parse has started the function has to wait for the final call
    // before it returns.
    const auto onFrame = [&](InfoMap& info, IVexilData& data) {
        // Only the final call has no index entry.
        if (info.contains("fileindex")) {
            Print("file", info, data);
            entries.push_back(info);
        } else {
            finished.set_value(Fundo::getLastError());
        }
        return true;
    };
    std::future<int> result = finished.get_future();
    if (!parser.open(path) || !SetKey(parser, key) || !parser.startParse(onFrame))
        return false;
    // The final call passes the error code through the promise, and it is set again here because
    // main prints the last error when this function fails.
    Fundo::setLastError(result.get());
    if (Fundo::getLastError() != kComponentOk)
        return false;

    // The parse is over by now, so `entries` no longer grows while its items are used.
    for (InfoMap& info : entries) {
        Memory::TSharedPtr<IVexilData> data;
        if (!parser.getFrameDataByIndexInfo(info, data))
            return false;
        Print("index", info, *data);
    }
    return parser.close();
}

} // namespace

int main(int argc, char** argv)
{
    std::string key;
    if (argc == 3) {
        std::ifstream keyFile(argv[2], std::ios::binary);
        key.assign(std::istreambuf_iterator<char>(keyFile), {});
    }
    // A key file that is empty or cannot be read leaves the key empty, and three arguments then
    // end in the usage text instead of a run without the key.
    if (argc != (key.empty() ? 2 : 3)) {
        std::fprintf(stderr, "Usage: %s FILE [AES-KEY-FILE]\n", argv[0]);
        return 2;
    }

    initVexilComponentLibrary();
    const auto stream = Component::createComponent<IVexil>("Vexil", "UNKNOWN");
    const auto file = Component::createComponent<IFileParser>("FileParser", "UNKNOWN");
    // Stops at the first step that fails, so the last error printed below belongs to that step.
    if (stream && file && ListStream(*stream, argv[1], key) && ListFile(*file, argv[1], key))
        return 0;
    std::fprintf(stderr, "Failed with error %d\n", Fundo::getLastError());
    return 1;
}
