/*
 * Drives the parsing of files through the C functions, mostly over a recording of 256 frames of 10
 * KiB each. Equal sizes, and a fill byte that is the frame's own number, let offsets, counts and
 * bodies be worked out by hand. Listener and Scribbler are callbacks that run on the parsing
 * thread and fulfil a promise at the final call, the one without a frame. Around them the tests
 * query the index, read frames back, provoke failures and destroy the handle while callbacks still
 * run.
 */
#include "Formats/KxavSamples.h"

#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

namespace Tovra::Vexil::Testing {
namespace {

using testing::ElementsAre;

constexpr size_t kFrameSize = 10 * 1024;
// Must not exceed 256: the payload repeats the frame number as a single byte, and reads by index
// tell frames apart by it.
constexpr size_t kFrameCount = 256;

/// 2.5 MiB: in every eight frames an I frame, four P frames, a B frame, audio and data.
Bytes Recording()
{
    const uint8_t types[] = {kKxavI, kKxavP, kKxavP, kKxavP, kKxavP, kKxavB, kKxavAudio, kKxavData};
    std::vector<KxavFrame> frames;
    // 28 bytes before the payload and 8 after it make each frame exactly kFrameSize, so frame n
    // starts at n * 10240. The third field runs without a gap over the video frames: 0 to 5 in the
    // first group of eight, 6 to 11 in the second.
    for (uint32_t i = 0; i < kFrameCount; ++i)
        frames.push_back({types[i % 8], 0, i / 8 * 6 + i % 8, 0, {0x81, 0, 9, 12}, Bytes(kFrameSize - 36, i)});
    return BuildKxav(frames);
}

/// Counts the callbacks of a parse, and lets `inside` run in each that has a frame.
struct Listener {
    static int OnFrame(void*, VX_FRAME_INFO* frame, VX_INDEX_INFO* index, uint32_t, void* user)
    {
        auto& self = *static_cast<Listener*>(user);
        // Counted before `inside` runs, because a test may wait for the first call while `inside`
        // waits for that test; counting afterwards would hang both.
        ++self.calls;
        if (frame)
            self.inside(*index);
        else
            self.finished.set_value();
        return 0;
    }

    std::function<void(const VX_INDEX_INFO&)> inside;
    std::atomic<size_t> calls = 0;
    std::promise<void> finished;
};

/// Keeps what each callback received, then writes over both records, as a careless caller might.
struct Scribbler {
    static int OnFrame(void*, VX_FRAME_INFO* frame, VX_INDEX_INFO* index, uint32_t, void* user)
    {
        auto& self = *static_cast<Scribbler*>(user);
        if (!frame) {
            self.finished.set_value();
            return 0;
        }
        // The copy has to come first, since the next two lines destroy what was received.
        self.frames.emplace_back(*frame, *index);
        std::memset(frame, 0xA5, sizeof *frame);
        std::memset(index, 0xA5, sizeof *index);
        return 0;
    }

    Frames frames;
    std::promise<void> finished;
};

TEST(FileApi, ACallbackThatWritesIntoItsRecordsChangesNoneThatFollow)
{
    const Bytes content = Recording();
    const FileRoad road(content);
    const TempFile file(content);
    Scribbler scribbler;
    const VX_HANDLE handle = VX_CreateFileParser(file.Path().c_str(), Scribbler::OnFrame, &scribbler);
    ASSERT_NE(handle, 0);
    scribbler.finished.get_future().wait();
    EXPECT_EQ(VX_Destroy(handle), VX_OK);

    ASSERT_EQ(scribbler.frames.size(), road.frames.size());
    for (size_t i = 0; i < road.frames.size(); ++i) {
        const Frame& made = scribbler.frames[i];
        const Frame& expected = road.frames[i];
        // The cast to the base record limits the comparison to the C struct; comparing bytes
        // covers its reserved fields too.
        EXPECT_EQ(std::memcmp(static_cast<const VX_FRAME_INFO*>(&made), static_cast<const VX_FRAME_INFO*>(&expected),
                              sizeof(VX_FRAME_INFO)),
                  0)
            << "frame " << i;
        EXPECT_EQ(std::memcmp(&made.index, &expected.index, sizeof made.index), 0) << "frame " << i;
        EXPECT_EQ(made.body, expected.body) << "frame " << i;
    }
}

TEST(FileApi, ReportsProgressAndASummary)
{
    const FileRoad road(Recording());
    std::vector<unsigned> steps = road.progress;
    // std::unique drops only neighbouring repeats, so progress that fell back, such as 0, 39, 0,
    // would still fail the check.
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    EXPECT_THAT(steps, ElementsAre(0, 39, 79));

    const VX_FILE_INFO s = road.summary.value();
    // The duration is an integer division: 192 * 83 is 15936, which gives 15.
    EXPECT_THAT((std::array{s.filelength, s.fileduration, s.framecount, s.videocount, s.audiocount, s.keyframecount,
                            s.maxframesize}),
                ElementsAre(kFrameCount * kFrameSize, 192 * 83 / 1000, 256, 192, 32, 32, kFrameSize));
}

TEST(FileApi, AnswersIndexQueries)
{
    const FileRoad road(Recording());
    const VX_HANDLE handle = road.Handle();
    int count = 0;
    // Mask bits add up: 4 | 8 selects two kinds of 32 entries each, hence 64, while 0 selects
    // nothing and -1 everything.
    for (const auto& [mask, expected] : {std::pair(-1, 256), {0, 0}, {1, 32}, {2, 128}, {4 | 8, 64}, {0x10, 32}}) {
        EXPECT_EQ(VX_GetIndexCount(handle, mask, &count), VX_OK);
        EXPECT_EQ(count, expected) << mask;
    }

    VX_INDEX_INFO entries[40];
    for (const auto& [room, expected] : {std::pair(-3, 0), {2, 2}, {40, 32}}) {
        EXPECT_EQ(VX_GetAllIndex(handle, VX_MASK_AUDIO, entries, nullptr, room, &count), VX_OK);
        EXPECT_EQ(count, expected);
    }
    // Audio is the seventh frame of each eight, so its entries are frames 6, 14, 22 and so on.
    EXPECT_EQ(entries[1].fileindex, 14);
    EXPECT_EQ(VX_GetOneIndex(handle, 200, entries, nullptr), VX_OK);
    EXPECT_EQ(entries[0].fileoffset, 200 * kFrameSize);
    EXPECT_EQ(entries[0].bodyoffset, 200 * kFrameSize + 28);
    // Frame 255 is the last. An index past the end of a filled list and a query on an empty list
    // give different errors.
    EXPECT_EQ(VX_GetOneIndex(handle, 256, entries, nullptr), VX_ERR_NO_SUCH_INDEX);
    EXPECT_EQ(VX_GetOneIndex(handle, 0, nullptr, nullptr), VX_ERR_BAD_PARAMETER);
    EXPECT_EQ(VX_GetIndexCount(handle, VX_MASK_ALL, nullptr), VX_ERR_BAD_PARAMETER);

    const FileRoad empty(Bytes(), VX_STREAM_KXAV);
    EXPECT_EQ(empty.result, VX_OK);
    EXPECT_EQ(VX_GetOneIndex(empty.Handle(), 0, entries, nullptr), VX_ERR_LIST_EMPTY);
}

TEST(FileApi, ASliceCountsOffsetsFromTheStartOfTheFile)
{
    const TempFile file(Recording());
    // The slice starts at byte 5120, in the middle of frame 0, so frame 1 is the first one
    // reported. Its offset is 10240 from the start of the file, not 5120 from the start of the
    // slice.
    const FileRoad slice(file.Path(), {kFrameSize / 2, 3 * kFrameSize});
    ASSERT_EQ(slice.frames.size(), 2U);
    EXPECT_EQ(slice.frames[0].index.fileoffset, kFrameSize);
    EXPECT_EQ(ReadByIndex(slice.Handle(), 1).value().data, slice.frames[1].data);

    EXPECT_EQ(FileRoad(file.Path(), {100, 0}).frames.size(), 0U);
    EXPECT_EQ(FileRoad(file.Path(), {kFrameSize, INT64_MAX}).frames.size(), kFrameCount - 1);
    EXPECT_EQ(FileRoad(file.Path(), {-1, 100}).frames.size(), kFrameCount);
}

TEST(FileApi, FailuresAreReported)
{
    EXPECT_EQ(VX_CreateFileParser("no such file", nullptr, nullptr), 0);
    EXPECT_EQ(VX_CreateFileHandle(VX_STREAM_KXAV, nullptr), 0);

    const FileRoad unknown(Bytes(5000, '.'));
    EXPECT_EQ(unknown.result, VX_ERR_FILE_UNSUPPORTED);
    EXPECT_EQ(VX_GetLastError(unknown.Handle()), VX_ERR_FILE_UNSUPPORTED);
    unsigned percent = 0;
    // A failed parse also ends at 100, so a caller that polls the progress does not wait forever.
    EXPECT_EQ(VX_GetProcess(unknown.Handle(), &percent), VX_OK);
    EXPECT_EQ(percent, 100U);

    // The start of a process's own memory opens, but cannot be read.
    EXPECT_EQ(FileRoad(std::string("/proc/self/mem"), VX_STREAM_KXAV).result, VX_ERR_FILE_READ);

    const TempFile file(Recording());
    const FileRoad shrunk(file.Path());
    // The index still lists frame 0 with 10240 bytes, but only 5120 are left to read.
    std::filesystem::resize_file(file.Path(), kFrameSize / 2);
    VX_FRAME_INFO frame{};
    EXPECT_EQ(VX_GetFrameByIndex(shrunk.Handle(), &shrunk.frames[0].index, &frame), VX_ERR_FILE_READ);
    EXPECT_TRUE(!frame.framedata && !frame.framebody && frame.framebodylen == 0);
}

TEST(FileApi, TheCallbackAndAnotherThreadReadByIndexDuringTheParse)
{
    const TempFile file(Recording());
    const VX_HANDLE handle = VX_CreateFileHandle(VX_STREAM_UNKNOWN, file.Path().c_str());
    const auto expectEntry = [handle](int64_t n) {
        EXPECT_EQ(ReadByIndex(handle, n).value().body, Bytes(kFrameSize - 36, n));
    };

    Listener listener{[&](const VX_INDEX_INFO& index) {
        expectEntry(index.fileindex);
        EXPECT_EQ(VX_FileParser(handle, nullptr, nullptr, nullptr), VX_ERR_CREATE_THREAD);
        EXPECT_EQ(VX_Destroy(handle), VX_ERR_CLOSE_THREAD);
    }};
    ASSERT_EQ(VX_FileParser(handle, Listener::OnFrame, nullptr, &listener), VX_OK);
    // The final call is counted as well, so the loop ends at 257. Until then it reads from the
    // middle of however many entries are listed so far.
    while (listener.calls <= kFrameCount) {
        if (int count = 0; VX_GetIndexCount(handle, VX_MASK_ALL, &count) == VX_OK && count != 0)
            expectEntry(count / 2);
    }
    EXPECT_EQ(VX_GetLastError(handle), VX_OK);
    EXPECT_EQ(VX_Destroy(handle), VX_OK);
}

TEST(FileApi, DestroyFromAnotherThreadOutlastsTheCallbacks)
{
    const TempFile file(Recording());
    const VX_HANDLE handle = VX_CreateFileHandle(VX_STREAM_UNKNOWN, file.Path().c_str());
    Listener listener{[handle](const VX_INDEX_INFO&) {
        // Keeps calling into the handle until it has been given up.
        for (unsigned percent = 0; VX_GetProcess(handle, &percent) == VX_OK;)
            std::this_thread::yield();
    }};
    ASSERT_EQ(VX_FileParser(handle, Listener::OnFrame, nullptr, &listener), VX_OK);
    while (listener.calls == 0)
        std::this_thread::yield();

    // Destroy has to invalidate the handle before it waits for the callback, which returns only
    // once the handle is refused. The final call has been made by the time Destroy returns, so the
    // promise is ready without any wait.
    EXPECT_EQ(VX_Destroy(handle), VX_OK);
    EXPECT_EQ(listener.finished.get_future().wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(VX_Destroy(handle), VX_ERR_INVALID_HANDLE);
}

} // namespace
} // namespace Tovra::Vexil::Testing
