/*
 * Cuts a recording into video, audio and other packets, told apart by the 32-bit word each begins
 * with. BuildFrame takes the body size of audio and other packets from constants and that of video
 * from its head. Only video goes on to codec probing and picture data.
 */
#include "StreamAnalzyer/Company/TdwyStream.h"

#include "ESParse/CodecProbe.h"
#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

bool CTdwyStream::IsFrameHead(uint32_t window) const
{
    return window == kVideoWord || window == kAudioWord || window == kOtherWord;
}

// The end-of-file word may follow a frame but does not begin one.
bool CTdwyStream::IsNextFrameHead(uint32_t window) const
{
    return IsFrameHead(window) || window == kEndOfFileWord;
}

FrameOutcome CTdwyStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    const auto word = view.GetBE32(pos);
    if (word == kVideoWord)
        return BuildVideoFrame(view, pos, frame);
    if (word == kOtherWord)
        return CutFrame(view, pos, kHeadWordSize, kOtherBodySize, frame);

    // Any word but the two above is cut as audio, so this relies on IsFrameHead having admitted
    // the word.
    const FrameOutcome cut = CutFrame(view, pos, kHeadWordSize, kAudioBodySize, frame);
    if (cut.NeedsMoreInput())
        return cut;
    SetNarrowbandAudio(frame);
    frame.encodetype = kEncodeG711A;
    return cut;
}

FrameOutcome CTdwyStream::BuildVideoFrame(CLogicData& view, int pos, FrameInfo& frame)
{
    const uint8_t* head = view.GetData(pos, kVideoHeadSize);
    if (!head)
        return FrameOutcome::NeedsInput();
    const FrameOutcome cut = CutFrame(view, pos, kVideoHeadSize, LoadLE32(head + kLengthPos), frame);
    if (cut.NeedsMoreInput())
        return cut;

    // Only H.265 is recorded; after any other result the next video frame is probed again, as long
    // as no codec is set.
    if (!HasCodec() && ProbeVideoCodec(frame.Body()) == ProbedCodec::H265)
        SetCodec(kEncodeH265);
    ReadPicture(frame);
    frame.frameseq = static_cast<int>(LoadLE32(head + kNumberPos));
    frame.timestamp = LoadLE32(head + kTimestampPos);
    FillFromKeyFrame(frame);
    return cut;
}

} // namespace Tovra::Vexil
