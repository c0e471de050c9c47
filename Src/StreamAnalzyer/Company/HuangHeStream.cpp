/*
 * Finds frames by either of two head words and cuts each by the length its head states. The head's
 * time stamp, picture size and rate are stored after ReadPicture has run, so they stand over what
 * it set.
 */
#include "StreamAnalzyer/Company/HuangHeStream.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {
namespace {

constexpr int kLengthPos = 4;
constexpr int kWidthPos = 22;
constexpr int kHeightPos = 24;
constexpr int kRatePos = 28;
constexpr int kTimestampPos = 36;
constexpr int kHeadSize = 44;
/// The part of the head that the length includes.
constexpr int64_t kCountedHeadSize = 32;

} // namespace

bool CHuangHeStream::IsFrameHead(uint32_t window) const
{
    return std::ranges::count(kHeadWords, window) != 0;
}

FrameOutcome CHuangHeStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    // The length counts 32 of the 44 head bytes, so 1032 means a body of 1000. Signed 64-bit
    // arithmetic makes a length below 32 negative instead of huge.
    const auto bodySize = [](const uint8_t* head) { return LoadLE32(head + kLengthPos) - kCountedHeadSize; };
    return CutFrame(view, pos, kHeadSize, frame, bodySize, [&](const uint8_t* head) {
        ReadPicture(frame);
        frame.timestamp = LoadLE32(head + kTimestampPos);
        frame.width = LoadLE16(head + kWidthPos);
        frame.height = LoadLE16(head + kHeightPos);
        frame.rate = LoadLE16(head + kRatePos);
        FillFrameInfo(frame);
    });
}

} // namespace Tovra::Vexil
