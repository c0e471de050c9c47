#include "StreamAnalzyer/Company/Pu8000Stream.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {
namespace {

constexpr uint32_t kHeadWord = 0x01000000;
constexpr int kClassPos = 4;
constexpr int kShortPacketSize = 8;
constexpr int kLengthPos = 16;
constexpr int kKindPos = 21;
constexpr int kHeadSize = 24;

constexpr uint32_t kClassMedia = 1;
constexpr uint8_t kKindAudio = 0;
constexpr uint8_t kVideoKinds[] = {5, 8, 23};

} // namespace

bool CPu8000Stream::IsFrameHead(uint32_t window) const
{
    return window == kHeadWord;
}

bool CPu8000Stream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    if (!view.HasRange(pos, IsFlushing() ? kShortPacketSize : kHeadSize))
        return false;
    if (view.GetLE32(pos + kClassPos) != kClassMedia) {
        frame.valid = kStatusBadLength;
        return true;
    }

    const uint8_t* head = view.GetData(pos, kHeadSize);
    if (!head || !CutFrame(view, pos, kHeadSize, LoadLE32(head + kLengthPos), frame, EndCheck::None))
        return false;
    if (std::ranges::count(kVideoKinds, head[kKindPos]) != 0) {
        ReadPicture(frame);
        FillFromKeyFrame(frame);
    } else if (head[kKindPos] == kKindAudio) {
        frame.frametype = kFrameAudio;
    }
    return true;
}

/// The head word is too common to measure anything by.
bool CPu8000Stream::SearchNextFrameHead(CLogicData& /*view*/, int /*frameStart*/, FrameInfo& frame)
{
    frame.framedatalen = kShortPacketSize;
    return true;
}

} // namespace Tovra::Vexil
