// The stream road: the input picks the stream type, the cuts between chunks, and the calls that come between them.

#include "Checks.h"
#include "Input.h"

namespace Tovra::Vexil::Fuzz {
namespace {

bool HasParser(int streamType)
{
    const uint8_t byte = 0;
    const VX_HANDLE handle = VX_CreateVexilEx(streamType, 0);
    const int result = VX_ParseData(handle, &byte, 1);
    VX_Destroy(handle);
    return result != VX_ERR_STREAM_UNSUPPORTED;
}

void FetchFrames(VX_HANDLE handle)
{
    for (VX_FRAME_INFO frame; VX_GetOneFrame(handle, &frame) == VX_OK;)
        TouchFrame(frame);
}

void MakeCall(VX_HANDLE handle, int call, const Controls& controls)
{
    const uint8_t* remain = nullptr;
    int remainLength = 0;
    switch (call) {
    case kFlush:
        FetchFrames(handle);
        [[fallthrough]];
    case kFlushBeforeFetch:
        VX_FlushBuffer(handle);
        break;
    case kClear:
        VX_ClearBuffer(handle);
        break;
    case kSetKey:
        VX_StreamEncryptKey(handle, controls.keyType, controls.key, controls.KeyLength());
        break;
    case kSetRtp:
        VX_SetParam(handle, VX_PARAM_RTP, &controls.rtp, sizeof controls.rtp);
        break;
    case kGetRemain:
        VX_GetRemainData(handle, &remain, &remainLength);
        Touch(remain, remainLength);
        break;
    default:
        break;
    }
}

std::span<const uint8_t> Take(std::span<const uint8_t>& media, size_t length)
{
    const auto taken = media.first(std::min(length, media.size()));
    media = media.subspan(taken.size());
    return taken;
}

/// RFC 4571 framing.
std::span<const uint8_t> TakePacket(std::span<const uint8_t>& media)
{
    const auto length = Take(media, 2);
    return Take(media, length.front() << 8 | length.back());
}

void Run(std::span<const uint8_t> media, const Controls& controls)
{
    static const TypePicker types(HasParser);
    const int streamType = types.Pick(controls.streamType);
    SetLogging(controls.logging != 0);

    const VX_HANDLE handle = VX_CreateVexilEx(streamType, 0);
    MakeCall(handle, kSetKey, controls);
    MakeCall(handle, kSetRtp, controls);
    for (size_t i = 0; !media.empty(); ++i) {
        const size_t size = controls.chunkSizes[i % std::size(controls.chunkSizes)];
        const auto bytes = streamType == VX_STREAM_RTP ? TakePacket(media) : Take(media, size != 0 ? size : SIZE_MAX);
        // A block of the exact size that goes with its frames: a read past it, or a pointer kept into it, is caught.
        std::vector<uint8_t> chunk(bytes.begin(), bytes.end());
        VX_ParseData(handle, chunk.data(), static_cast<int>(chunk.size()));
        MakeCall(handle, controls.calls[i % std::size(controls.calls)] % kCallCount, controls);
        FetchFrames(handle);
    }
    VX_FlushBuffer(handle);
    FetchFrames(handle);

    VX_FRAME_INFO frame;
    VX_FlushBuffer(handle);
    Require(VX_GetOneFrame(handle, &frame) == VX_ERR_LIST_EMPTY, "a second flush delivers nothing");
    VX_Destroy(handle);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const auto input = SplitInput(data, size))
        Run(input->media, input->controls);
    return 0;
}

} // namespace Tovra::Vexil::Fuzz
