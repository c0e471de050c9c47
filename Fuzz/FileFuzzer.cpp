// The file road: a parse of the whole file and one of a slice, each followed by reading every entry by index.

#include "Checks.h"
#include "DeferredThread.h"
#include "Input.h"

#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace Tovra::Vexil::Fuzz {
namespace {

/// A small sample table can name the same bytes any number of times, which is work but no fault.
constexpr size_t kByteBudget = 32 << 20;

// An input that lives in memory but has a path, as the library opens files by name. The path leads
// through this process's descriptor, so it holds only as long as the object does.
class MemoryFile {
public:
    explicit MemoryFile(std::span<const uint8_t> content) : m_descriptor(memfd_create("input", 0))
    {
        // A short write fails too, so a parse never sees a truncated input.
        Require(write(m_descriptor, content.data(), content.size()) == std::ssize(content), "the input can be written");
    }
    ~MemoryFile() { close(m_descriptor); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_descriptor); }

private:
    int m_descriptor;
};

/// Notes what a parse delivers, to hold the index against it.
class Deliveries {
public:
    static int OnFrame(void* /*sender*/, VX_FRAME_INFO* frame, VX_INDEX_INFO* index, uint32_t /*progress*/, void* user)
    {
        auto& self = *static_cast<Deliveries*>(user);
        if (!frame) {
            self.m_finished = true;
            return 0;
        }
        // Tested before the frame is added, so the frame that crosses the budget is still recorded
        // and the next one is refused.
        if (self.m_bytes > kByteBudget)
            return -1;
        self.m_bytes += size_t{frame->framedatalen} + frame->framebodylen;
        // The index entry is copied and the body kept only as a hash, because both are needed
        // after the callback has returned. An empty body does not count as sound, so nothing is
        // demanded of its read by index.
        self.m_entries.push_back(
            {*index, TouchFrame(*frame), frame->valid == VX_STATUS_OK && frame->framebodylen != 0});
        return 0;
    }

    // The whole parse happens inside RunWorker, on this thread. That is why `m_finished` needs no
    // lock and must be set as soon as the call returns.
    void ParseAndReadBack(VX_HANDLE handle)
    {
        RunWorker();
        Require(m_finished, "a parse ends with the final callback");
        for (const Entry& entry : m_entries) {
            VX_FRAME_INFO frame;
            const int result = VX_GetFrameByIndex(handle, &entry.index, &frame);
            // Touched whatever the result was, so even a failed read has to leave pointers and
            // lengths that agree.
            const size_t bodyHash = TouchFrame(frame);
            Require(!entry.sound || result == VX_OK, "a sound frame can be read by index");
            Require(!entry.sound || bodyHash == entry.bodyHash, "a read by index gives the body that was delivered");
        }
    }

private:
    struct Entry {
        VX_INDEX_INFO index;
        size_t bodyHash;
        bool sound;
    };

    std::vector<Entry> m_entries;
    size_t m_bytes = 0;
    bool m_finished = false;
};

int OnSummary(void* /*sender*/, VX_FILE_INFO* info, void* /*user*/)
{
    Touch(info, sizeof *info);
    return 0;
}

// Tries the type on an empty file, without callbacks. The worker is not run, so this tests only
// whether a parser can be created, and the result of VX_Destroy tells whether there was a handle.
bool HasParser(int streamType)
{
    const MemoryFile file{std::span<const uint8_t>()};
    const VX_HANDLE handle = VX_CreateFileParserEx(streamType, file.Path().c_str(), nullptr, nullptr);
    return VX_Destroy(handle) == VX_OK;
}

void ParseWhole(const MemoryFile& file, int streamType, const Controls& controls)
{
    Deliveries deliveries;
    const VX_HANDLE handle = VX_CreateFileHandle(streamType, file.Path().c_str());
    // The key is set before the parse is started, so that it is in place for the first frame.
    VX_FileEncryptKey(handle, controls.keyType, controls.key, controls.KeyLength());
    if (VX_FileParser(handle, Deliveries::OnFrame, OnSummary, &deliveries) == VX_OK)
        deliveries.ParseAndReadBack(handle);
    VX_Destroy(handle);
}

void ParseSlice(const MemoryFile& file, int64_t start, int64_t length)
{
    Deliveries deliveries;
    const VX_HANDLE handle = VX_CreateSliceParser(file.Path().c_str(), Deliveries::OnFrame, &deliveries, start, length);
    if (handle != 0)
        deliveries.ParseAndReadBack(handle);
    VX_Destroy(handle);
}

void Run(std::span<const uint8_t> media, const Controls& controls)
{
    // Static, so that the types are tried out once per process and not for each input.
    static const TypePicker types(HasParser);
    SetLogging(controls.logging != 0);

    // Scales a control byte to the size of the input: of 1000 bytes, 51 gives 1000 * 51 / 255 =
    // 200, and 255 gives all of them. Start and length are scaled separately, so a slice may reach
    // past the end of the file.
    const auto share = [media](uint8_t parts) { return std::ssize(media) * parts / UINT8_MAX; };
    const MemoryFile file(media);
    ParseWhole(file, types.Pick(controls.streamType), controls);
    if (controls.sliceLength != 0)
        ParseSlice(file, share(controls.sliceStart), share(controls.sliceLength));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An input that cannot be split into controls and media is passed over without a parse.
    if (const auto input = SplitInput(data, size))
        Run(input->media, input->controls);
    return 0;
}

} // namespace Tovra::Vexil::Fuzz
