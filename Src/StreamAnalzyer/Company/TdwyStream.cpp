#include "StreamAnalzyer/Company/TdwyStream.h"

#include "ESParse/CodecProbe.h"
#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

bool CTdwyStream::IsFrameHead(uint32_t window) const
{
    return window == kVideoWord || window == kAudioWord || window == kOtherWord;
}

bool CTdwyStream::IsNextFrameHead(uint32_t window) const
{
    return IsFrameHead(window) || window == kEndOfFileWord;
}

bool CTdwyStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    const auto word = view.GetBE32(pos);
    if (word == kVideoWord)
        return BuildVideoFrame(view, pos, frame);
    if (word == kOtherWord)
        return CutFrame(view, pos, kHeadWordSize, kOtherBodySize, frame);

    if (!CutFrame(view, pos, kHeadWordSize, kAudioBodySize, frame))
        return false;
    SetNarrowbandAudio(frame);
    frame.encodetype = kEncodeG711A;
    return true;
}

bool CTdwyStream::BuildVideoFrame(CLogicData& view, int pos, FrameInfo& frame)
{
    const uint8_t* head = view.GetData(pos, kVideoHeadSize);
    if (!head || !CutFrame(view, pos, kVideoHeadSize, LoadLE32(head + kLengthPos), frame))
        return false;

    if (!HasCodec() && ProbeVideoCodec(frame.Body()) == ProbedCodec::H265)
        SetCodec(kEncodeH265);
    ReadPicture(frame);
    frame.frameseq = static_cast<int>(LoadLE32(head + kNumberPos));
    frame.timestamp = LoadLE32(head + kTimestampPos);
    FillFromKeyFrame(frame);
    return true;
}

} // namespace Tovra::Vexil
