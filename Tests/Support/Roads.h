#pragma once

// The two roads of the C interface, driven as a caller would, with every frame copied out.

#include "Records/FrameInfo.h"
#include "Support/ByteWriter.h"
#include "Vexil.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Tovra::Vexil::Testing {

/// A delivered frame. The pointers of the record are null; what they pointed at is in the members below.
struct Frame : VX_FRAME_INFO {
    Frame() : VX_FRAME_INFO{} {}
    explicit Frame(const VX_FRAME_INFO& info, const VX_INDEX_INFO& entry = {});

    TimeInfo Date() const { return {year, month, day, hour, minute, second, millisecond}; }

    Bytes body, data, aux, signature, tagB0, tagB1;
    VX_INDEX_INFO index{};
};

using Frames = std::vector<Frame>;

/// Sets keys or settings on a new handle.
using Configure = std::function<void(VX_HANDLE)>;

Frames OfType(const Frames& frames, int frameType);
/// Those of status 0.
Frames Sound(const Frames& frames);
std::vector<Bytes> Bodies(const Frames& frames);

/// One field of every frame: `Field(frames, &Frame::valid)`.
template <class T, class Record>
std::vector<T> Field(const Frames& frames, T Record::*field)
{
    std::vector<T> values;
    for (const Frame& frame : frames)
        values.push_back(frame.*field);
    return values;
}

constexpr size_t kWhole = SIZE_MAX;

class StreamRoad {
public:
    explicit StreamRoad(int streamType = VX_STREAM_UNKNOWN, const Configure& configure = {});
    ~StreamRoad();
    StreamRoad(const StreamRoad&) = delete;
    StreamRoad& operator=(const StreamRoad&) = delete;

    VX_HANDLE Handle() const { return m_handle; }
    int StreamType() const;
    /// The result of the last VX_ParseData.
    int LastResult() const { return m_lastResult; }

    /// Feeds copies of the bytes, each destroyed once its frames are fetched.
    Frames Feed(std::span<const uint8_t> bytes, size_t chunkSize = kWhole);
    Frames Flush();
    /// Feed, then Flush.
    Frames Parse(std::span<const uint8_t> bytes, size_t chunkSize = kWhole);
    /// Appends the queued frames.
    void Fetch(Frames& frames);

private:
    VX_HANDLE m_handle;
    int m_lastResult = VX_OK;
};

Frames ParseStream(const Bytes& bytes, int streamType = VX_STREAM_UNKNOWN, size_t chunkSize = kWhole);

/// A finished file parse, with its handle still open.
class FileRoad {
public:
    /// Runs on the worker thread for each frame; its result is the callback's.
    using OnFrame = std::function<int(VX_HANDLE, const Frame&)>;

    struct Slice {
        int64_t start;
        int64_t length;
    };

    explicit FileRoad(const std::string& path, int streamType = VX_STREAM_UNKNOWN, const Configure& configure = {},
                      OnFrame onFrame = {});
    explicit FileRoad(const Bytes& content, int streamType = VX_STREAM_UNKNOWN, const Configure& configure = {},
                      OnFrame onFrame = {});
    FileRoad(const std::string& path, Slice slice);
    ~FileRoad();
    FileRoad(const FileRoad&) = delete;
    FileRoad& operator=(const FileRoad&) = delete;

    VX_HANDLE Handle() const { return m_handle; }
    int StreamType() const;

    Frames frames;
    std::vector<unsigned> progress; ///< As each frame's callback had it.
    std::optional<VX_FILE_INFO> summary;
    int result = VX_OK; ///< Of starting, or else of the parse.

private:
    struct State;

    void Parse(const std::string& path, int streamType, const Configure& configure);
    void Finish();
    static int FrameCallback(void* sender, VX_FRAME_INFO* frame, VX_INDEX_INFO* index, uint32_t percent, void* user);
    static int SummaryCallback(void* sender, VX_FILE_INFO* info, void* user);

    std::unique_ptr<State> m_state;
    VX_HANDLE m_handle = 0;
};

/// Entry `n` through VX_GetFrameByIndex; nothing when that fails.
std::optional<Frame> ReadByIndex(VX_HANDLE handle, int64_t n);

} // namespace Tovra::Vexil::Testing
