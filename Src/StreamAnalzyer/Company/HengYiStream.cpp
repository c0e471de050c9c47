/*
 * Reads the rates from an optional file header, then cuts video and audio frames by the length in
 * their heads. The rates stay in members and go into the frames behind the header, so it has to be
 * read first.
 */
#include "StreamAnalzyer/Company/HengYiStream.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {
namespace {

constexpr uint32_t kFileHeaderWord = 0x000001C6;
constexpr int kFrameRatePos = 10;
constexpr int kSampleRatePos = 12;
constexpr int kFileHeaderSize = 19;

constexpr uint32_t kHeadWord = 0x000001C7;
constexpr int kKindPos = 4;
constexpr int kLengthPos = 14;
constexpr int kHeadSize = 22;
/// The part of the head that the length includes.
constexpr int64_t kCountedHeadSize = 4;

constexpr uint8_t kVideoKinds[] = {1, 2};
constexpr uint8_t kKindAudio = 8;

} // namespace

bool CHengYiStream::IsFrameHead(uint32_t window) const
{
    // Once a header or a frame was seen, the header word counts as ordinary data.
    return window == kHeadWord || (window == kFileHeaderWord && !m_bHeaderFound);
}

FrameOutcome CHengYiStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    if (view.GetBE32(pos) == kFileHeaderWord)
        return ReadFileHeader(view, pos);

    const uint8_t* head = view.GetData(pos, kHeadSize);
    if (!head)
        return FrameOutcome::NeedsInput();
    m_bHeaderFound = true;

    const bool video = std::ranges::count(kVideoKinds, head[kKindPos]) != 0;
    if (!video && head[kKindPos] != kKindAudio)
        return MarkUnknownPacket(frame);
    // A stored length of 104 means a body of 100. One below 4 gives a negative size, which the cut
    // reports as damaged.
    const FrameOutcome cut = CutFrame(view, pos, kHeadSize, LoadLE32(head + kLengthPos) - kCountedHeadSize, frame);
    if (cut.NeedsMoreInput())
        return cut;

    if (video) {
        ReadPicture(frame);
        // Zero means that no file header gave a rate, and what ReadPicture found stays.
        if (m_nFrameRate != 0)
            frame.rate = m_nFrameRate;
        FillFromKeyFrame(frame);
    } else {
        SetNarrowbandAudio(frame);
        frame.samplespersec = m_nSampleRate;
        frame.frameseq = NextAudioFrameSeq();
    }
    return cut;
}

FrameOutcome CHengYiStream::ReadFileHeader(CLogicData& view, int pos)
{
    const uint8_t* header = view.GetData(pos, kFileHeaderSize);
    if (!header)
        return FrameOutcome::NeedsInput();
    m_nFrameRate = LoadLE16(header + kFrameRatePos);
    m_nSampleRate = LoadLE16(header + kSampleRatePos);
    m_bHeaderFound = true;
    // Passes over the word only. The scan goes on inside the header and stops at the first frame
    // head.
    return FrameOutcome::Skip(kHeadWordSize);
}

} // namespace Tovra::Vexil
