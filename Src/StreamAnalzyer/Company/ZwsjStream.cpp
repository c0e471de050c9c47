/*
 * Cuts video frames from one "JVS" head to the next, and reports those that contain the text
 * "SKIP" as unsupported.
 */
#include "StreamAnalzyer/Company/ZwsjStream.h"

#include "Tools/ByteOrder.h"
#include "Tools/ByteSearch.h"

namespace Tovra::Vexil {
namespace {

constexpr uint32_t kHeadWord = FourCC("JVS\0");
// Leaves the fourth byte out of the comparison, so "JVS" followed by any byte is a head.
constexpr uint32_t kHeadMask = 0xFFFFFF00;
constexpr int kHeadSize = 8;

bool HasSkipMark(ByteSpan body)
{
    return FindText(body, "SKIP") < body.size();
}

} // namespace

bool CZwsjStream::IsFrameHead(uint32_t window) const
{
    return (window & kHeadMask) == kHeadWord;
}

FrameOutcome CZwsjStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    const FrameOutcome cut = CutAtNextHead(view, pos, kHeadSize, frame);
    if (cut.NeedsMoreInput())
        return cut;
    // Tested before the picture is read, so a marked frame never reaches ReadPicture or
    // FillFromKeyFrame.
    if (HasSkipMark(frame.Body())) {
        frame.streamtype = kStreamUnknown;
        return FrameOutcome::Unsupported(frame);
    }
    ReadPicture(frame);
    FillFromKeyFrame(frame);
    return cut;
}

} // namespace Tovra::Vexil
