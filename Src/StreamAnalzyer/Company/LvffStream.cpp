/*
 * Cuts "00dc" chunks by their stated length. Time stamp and rate come from the head, after
 * ReadPicture has run.
 */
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

FrameOutcome CLvffStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    // The length counts the last 8 of the 16 head bytes, so 1008 means a body of 1000. A length
    // below 8 becomes negative, not huge, as the subtraction is signed and 64 bits wide.
    const auto bodySize = [](const uint8_t* head) { return LoadLE32(head + kLengthPos) - kCountedHeadSize; };
    return CutFrame(view, pos, kHeadSize, frame, bodySize, [&](const uint8_t* head) {
        ReadPicture(frame);
        frame.timestamp = LoadLE32(head + kTimestampPos);
        frame.rate = LoadLE16(head + kRatePos);
        FillFromKeyFrame(frame);
    });
}

} // namespace Tovra::Vexil
