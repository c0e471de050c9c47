#include "StreamAnalzyer/Company/DvrStream.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {
namespace {

/// These begin packets that end a frame but are none.
constexpr uint32_t kOtherWords[] = {0x11000902, 0x11100902};
constexpr int kLengthPos = 4;
constexpr uint32_t kHeadSize = 16;

} // namespace

bool CDvrStream::IsFrameHead(uint32_t window) const
{
    return std::ranges::count(kHeadWords, window) != 0;
}

bool CDvrStream::IsNextFrameHead(uint32_t window) const
{
    return IsFrameHead(window) || std::ranges::count(kOtherWords, window) != 0;
}

FrameOutcome CDvrStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    const auto bodySize = [](const uint8_t* head) { return LoadLE32(head + kLengthPos); };
    return CutFrame(view, pos, kHeadSize, frame, bodySize, [&](const uint8_t* /*head*/) {
        ReadPicture(frame);
        FillFromKeyFrame(frame);
    });
}

uint32_t CDvrStream::GetDamagedBodySize(const FrameInfo& frame) const
{
    return std::max(+frame.framedatalen, kHeadSize) - kHeadSize;
}

uint32_t CDvrStream::GetDamagedBodyOffset(const FrameInfo& /*frame*/) const
{
    return kHeadSize;
}

} // namespace Tovra::Vexil
