#include "StreamAnalzyer/Company/MdvrxStream.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {
namespace {

constexpr uint32_t kKeyFrameWord = FourCC("00dc");
constexpr uint32_t kDeltaFrameWord = FourCC("01dc");
constexpr uint32_t kAudioWord = FourCC("03wb");
constexpr int kCodecPos = 4;
constexpr int kKeyHeadSize = 168;
constexpr int kDeltaHeadSize = 64;

} // namespace

bool CMdvrxStream::IsFrameHead(uint32_t window) const
{
    return window == kKeyFrameWord || window == kDeltaFrameWord;
}

bool CMdvrxStream::IsNextFrameHead(uint32_t window) const
{
    // Audio chunks are not built into frames, but they must end the video before them, or their
    // bytes would be added to its body.
    return IsFrameHead(window) || window == kAudioWord;
}

FrameOutcome CMdvrxStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    const bool key = view.GetBE32(pos) == kKeyFrameWord;
    const FrameOutcome cut = CutAtNextHead(view, pos, key ? kKeyHeadSize : kDeltaHeadSize, frame);
    if (cut.NeedsMoreInput())
        return cut;

    // Set before ReadPicture runs, and only while no codec is known.
    if (!HasCodec() && view.GetBE32(pos + kCodecPos) == FourCC("H264"))
        SetCodec(kEncodeH264Dvr);
    frame.framesubtype = key ? kSubtypeI : kSubtypeP;
    ReadPicture(frame);
    FillFromKeyFrame(frame);
    return cut;
}

} // namespace Tovra::Vexil
