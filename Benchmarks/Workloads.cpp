/*
 * Runs one pass over a recording in each of several ways and counts the bytes that come out, so
 * that the speeds can be compared and a parse that stops early is noticed. Reading and demuxing
 * with libavformat are plain loops. The file parse gets its frames through a callback and waits on
 * a promise for the final call, while the stream parse feeds chunks and fetches frames in turn.
 * Both count frames through BodySize.
 */
#include "Workloads.h"

#include "Vexil.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <memory>
#include <unistd.h>

namespace Tovra::Vexil::Bench {
namespace {

struct FileParse {
    int64_t bytes = 0;
    std::promise<void> finished;
};

int64_t BodySize(const VX_FRAME_INFO& frame)
{
    // Damaged frames count as 0, so a parse that delivers mostly damage falls below the caller's
    // limit.
    return frame.valid == VX_STATUS_OK && frame.framebody ? frame.framebodylen : 0;
}

int OnFrame(void* /*sender*/, VX_FRAME_INFO* frame, VX_INDEX_INFO* /*index*/, uint32_t /*progress*/, void* user)
{
    auto& parse = *static_cast<FileParse*>(user);
    // A null frame marks the end of the parse. Setting the promise releases ParseFile, which reads
    // `bytes` only after that.
    if (frame)
        parse.bytes += BodySize(*frame);
    else
        parse.finished.set_value();
    return 0;
}

} // namespace

int64_t ReadLoop(const std::string& path)
{
    constexpr size_t kBlockSize = 1 << 20;
    // Page-aligned, as a careful reader's buffer is: a buffer that sits a few bytes past a page boundary slows the
    // kernel's copy by 4K aliasing and makes the yardstick swing from process to process.
    constexpr size_t kPage = 4096;
    const std::unique_ptr<char, decltype(&std::free)> block(static_cast<char*>(std::aligned_alloc(kPage, kBlockSize)),
                                                            &std::free);
    const int file = open(path.c_str(), O_RDONLY);
    int64_t bytes = 0;
    // Ends at 0, the end of the file, and also at -1, an error, so a file that did not open gives
    // 0 bytes.
    for (ssize_t count; (count = read(file, block.get(), kBlockSize)) > 0;)
        bytes += count;
    close(file);
    return bytes;
}

int64_t DemuxWithLibavformat(const std::string& path)
{
    av_log_set_level(AV_LOG_QUIET);
    // No avformat_find_stream_info: it decodes pictures, which is not the work being compared.
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0)
        return 0;
    int64_t bytes = 0;
    AVPacket* packet = av_packet_alloc();
    // The same packet is filled again each time, so its data has to be released between reads.
    for (; av_read_frame(context, packet) >= 0; av_packet_unref(packet))
        bytes += packet->size;
    av_packet_free(&packet);
    avformat_close_input(&context);
    return bytes;
}

int DetectFile(const std::string& path)
{
    const VX_HANDLE handle = VX_CreateFileHandle(VX_STREAM_UNKNOWN, path.c_str());
    int type = VX_STREAM_UNKNOWN;
    if (handle != 0)
        VX_GetFileStreamType(handle, &type);
    VX_Destroy(handle);
    return type;
}

int64_t ParseFile(const std::string& path)
{
    FileParse parse;
    const VX_HANDLE handle = VX_CreateFileParser(path.c_str(), OnFrame, &parse);
    // `parse` lives on this stack and the callback writes to it, so the function must not return
    // before the final call.
    if (handle != 0)
        parse.finished.get_future().wait();
    VX_Destroy(handle);
    return parse.bytes;
}

int64_t ParseStream(std::span<const uint8_t> bytes, size_t chunkSize)
{
    const VX_HANDLE handle = VX_CreateVexil(0);
    int64_t delivered = 0;
    const auto fetch = [&] {
        for (VX_FRAME_INFO frame; VX_GetOneFrame(handle, &frame) == VX_OK;)
            delivered += BodySize(frame);
    };
    for (size_t pos = 0; pos < bytes.size(); pos += chunkSize) {
        // The last chunk is what is left: 3000 bytes in chunks of 1400 go in as 1400, 1400 and
        // 200.
        VX_ParseData(handle, &bytes[pos], static_cast<int>(std::min(chunkSize, bytes.size() - pos)));
        fetch();
    }
    // The flush can complete further frames, hence one more fetch before the handle goes.
    VX_FlushBuffer(handle);
    fetch();
    VX_Destroy(handle);
    return delivered;
}

} // namespace Tovra::Vexil::Bench
