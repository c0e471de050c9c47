/*
 * Drives the library's C interface and copies the delivered frames into vectors that outlast the
 * library's buffers. StreamRoad feeds chunks and fetches the queued frames after each one.
 * FileRoad starts a parse whose callback collects frames, and its constructor blocks until the
 * callback comes with a null frame, so the results can be read once it returns while the handle
 * stays open.
 */
#include "Support/Roads.h"

#include "Support/Media.h"

#include <algorithm>
#include <future>
#include <utility>

namespace Tovra::Vexil::Testing {
namespace {

// The pointer comes by reference and is nulled, so the record cannot be used to reach library
// memory later. A null pointer gives empty bytes, whatever the length says.
Bytes Take(const uint8_t*& bytes, size_t length)
{
    const uint8_t* first = std::exchange(bytes, nullptr);
    return first ? Bytes(first, first + length) : Bytes();
}

template <class Predicate>
Frames Select(const Frames& frames, Predicate predicate)
{
    Frames selected;
    std::ranges::copy_if(frames, std::back_inserter(selected), predicate);
    return selected;
}

} // namespace

// The base is copied first, so the Take calls null the pointers of this object's own record and
// leave the caller's `info` as it was.
Frame::Frame(const VX_FRAME_INFO& info, const VX_INDEX_INFO& entry)
    : VX_FRAME_INFO(info), body(Take(framebody, framebodylen)), data(Take(framedata, framedatalen)),
      aux(Take(auxdata, auxdatalen)), signature(Take(digtalsignatureencdecptr, digtalsignatureencdeclen)),
      tagB0(Take(tagB0data, tagB0len)), tagB1(Take(tagB1data, tagB1len)), index(entry)
{}

Frames OfType(const Frames& frames, int frameType)
{
    return Select(frames, [frameType](const Frame& frame) { return frame.frametype == frameType; });
}

Frames Sound(const Frames& frames)
{
    return Select(frames, [](const Frame& frame) { return frame.valid == VX_STATUS_OK; });
}

std::vector<Bytes> Bodies(const Frames& frames)
{
    return Field(frames, &Frame::body);
}

StreamRoad::StreamRoad(int streamType, const Configure& configure) : m_handle(VX_CreateVexilEx(streamType, 0))
{
    if (configure)
        configure(m_handle);
}

StreamRoad::~StreamRoad()
{
    VX_Destroy(m_handle);
}

int StreamRoad::StreamType() const
{
    int streamType = 0;
    VX_GetStreamType(m_handle, &streamType);
    return streamType;
}

Frames StreamRoad::Feed(std::span<const uint8_t> bytes, size_t chunkSize)
{
    Frames frames;
    while (!bytes.empty()) {
        // chunkSize must not be 0, or the loop would not advance. Ten bytes in chunks of 4 go in
        // as 4, 4 and 2.
        const size_t size = std::min(chunkSize, bytes.size());
        // A heap block of exactly this size lets a memory checker notice a read past the end of
        // the chunk.
        const auto chunk = std::make_unique_for_overwrite<uint8_t[]>(size);
        std::copy_n(bytes.data(), size, chunk.get());
        m_lastResult = VX_ParseData(m_handle, chunk.get(), static_cast<int>(size));
        Fetch(frames);
        // Overwritten after the fetch, so anything that still relied on the chunk would show up as
        // 0xDD bytes instead of passing by luck.
        std::fill_n(chunk.get(), size, uint8_t{0xDD});
        bytes = bytes.subspan(size);
    }
    return frames;
}

Frames StreamRoad::Flush()
{
    Frames frames;
    VX_FlushBuffer(m_handle);
    Fetch(frames);
    return frames;
}

Frames StreamRoad::Parse(std::span<const uint8_t> bytes, size_t chunkSize)
{
    Frames frames = Feed(bytes, chunkSize);
    VX_FlushBuffer(m_handle);
    Fetch(frames);
    return frames;
}

void StreamRoad::Fetch(Frames& frames)
{
    // `info` is reused by the next call, so the Frame takes its copies within the loop.
    for (VX_FRAME_INFO info{}; VX_GetOneFrame(m_handle, &info) == VX_OK;)
        frames.emplace_back(info);
}

Frames ParseStream(const Bytes& bytes, int streamType, size_t chunkSize)
{
    return StreamRoad(streamType).Parse(bytes, chunkSize);
}

// Holds what has to live as long as the parse or the handle: the user's callback, the temporary
// file and the promise that signals the end.
struct FileRoad::State {
    OnFrame onFrame;
    std::optional<TempFile> file;
    std::promise<void> finished;
};

FileRoad::FileRoad(const std::string& path, int streamType, const Configure& configure, OnFrame onFrame)
    : m_state(std::make_unique<State>())
{
    m_state->onFrame = std::move(onFrame);
    Parse(path, streamType, configure);
}

FileRoad::FileRoad(const Bytes& content, int streamType, const Configure& configure, OnFrame onFrame)
    : m_state(std::make_unique<State>())
{
    m_state->onFrame = std::move(onFrame);
    Parse(m_state->file.emplace(content).Path(), streamType, configure);
}

FileRoad::FileRoad(const std::string& path, Slice slice) : m_state(std::make_unique<State>())
{
    // No summary callback is passed on this path, so `summary` stays empty.
    m_handle = VX_CreateSliceParser(path.c_str(), FrameCallback, this, slice.start, slice.length);
    result = m_handle != 0 ? VX_OK : VX_ERR_FILE_UNSUPPORTED;
    Finish();
}

FileRoad::~FileRoad()
{
    // Runs before the members are destroyed, so a temporary file is deleted after its handle is
    // closed.
    VX_Destroy(m_handle);
}

int FileRoad::StreamType() const
{
    int streamType = 0;
    VX_GetFileStreamType(m_handle, &streamType);
    return streamType;
}

void FileRoad::Parse(const std::string& path, int streamType, const Configure& configure)
{
    m_handle = VX_CreateFileHandle(streamType, path.c_str());
    if (configure)
        configure(m_handle);
    // `this` goes to the callbacks, which may run before the call returns; the constructors
    // therefore store onFrame first, and the object must not move.
    result = m_handle != 0 ? VX_FileParser(m_handle, FrameCallback, SummaryCallback, this) : VX_ERR_FILE_OPEN;
    Finish();
}

void FileRoad::Finish()
{
    // A parse that did not start sends no final callback, and waiting for one would block for
    // good.
    if (result != VX_OK)
        return;
    m_state->finished.get_future().wait();
    result = VX_GetLastError(m_handle);
}

int FileRoad::FrameCallback(void* /*sender*/, VX_FRAME_INFO* frame, VX_INDEX_INFO* index, uint32_t percent, void* user)
{
    auto& self = *static_cast<FileRoad*>(user);
    // A null frame marks the end. Returning here keeps `index` from being dereferenced, and
    // set_value, which throws if called twice, wakes Finish.
    if (!frame) {
        self.m_state->finished.set_value();
        return 0;
    }
    self.frames.emplace_back(*frame, *index);
    self.progress.push_back(percent);
    // onFrame gets the stored copy, whose reference holds for this call alone, as a later
    // emplace_back may move the frames.
    return self.m_state->onFrame ? self.m_state->onFrame(self.m_handle, self.frames.back()) : 0;
}

int FileRoad::SummaryCallback(void* /*sender*/, VX_FILE_INFO* info, void* user)
{
    static_cast<FileRoad*>(user)->summary = *info;
    return 0;
}

std::optional<Frame> ReadByIndex(VX_HANDLE handle, int64_t n)
{
    VX_INDEX_INFO index{};
    index.fileindex = n;
    VX_FRAME_INFO info{};
    if (VX_GetFrameByIndex(handle, &index, &info) != VX_OK)
        return std::nullopt;
    return Frame(info, index);
}

} // namespace Tovra::Vexil::Testing
