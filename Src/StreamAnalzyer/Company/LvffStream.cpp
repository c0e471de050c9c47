#include "StreamAnalzyer/Company/LvffStream.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {
namespace {

constexpr uint32_t kHeadWord = FourCC("00dc");
constexpr int kLengthPos = 4;
constexpr int kTimestampPos = 8;
constexpr int kRatePos = 14;
constexpr int kHeadSize = 16;
/// The part of the head that the length includes.
constexpr int64_t kCountedHeadSize = 8;

} // namespace

bool CLvffStream::IsFrameHead(uint32_t window) const
{
    return window == kHeadWord;
}

bool CLvffStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    const uint8_t* head = view.GetData(pos, kHeadSize);
    if (!head || !CutFrame(view, pos, kHeadSize, LoadLE32(head + kLengthPos) - kCountedHeadSize, frame))
        return false;
    ReadPicture(frame);
    frame.timestamp = LoadLE32(head + kTimestampPos);
    frame.rate = LoadLE16(head + kRatePos);
    FillFromKeyFrame(frame);
    return true;
}

} // namespace Tovra::Vexil
