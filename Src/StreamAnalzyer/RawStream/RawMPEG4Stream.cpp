/*
 * Cuts a stream of MPEG-4 video with interleaved audio frames into single frames. BuildFrame looks
 * at the head word: an audio frame tells its own length, while a video frame runs to the next
 * head. Both ask for more input until their end is certain, and a flush relaxes that for the last
 * frame. CheckFrameEnd then tests an audio length against the word behind it.
 */
#include "StreamAnalzyer/RawStream/RawMPEG4Stream.h"

#include "ESParse/StartCode.h"
#include "Tools/BitReader.h"
#include "Tools/ByteSearch.h"

#include <algorithm>

namespace Tovra::Vexil {

using namespace MPEG4;

namespace {

constexpr uint32_t kHeads[] = {StartCodeWord(kFirstVideoObject), StartCodeWord(kFirstVideoObject + 1),
                               StartCodeWord(kVisualObjectSequence), StartCodeWord(kVop), kKxAudioHead};

/// The headers of a picture are looked for in so many bytes, and no head within them ends the frame.
constexpr size_t kHeaderSpan = 100;
/// Recorders write seven bytes of user data, of which the last is the frame rate.
constexpr size_t kUserDataSize = 7;
constexpr size_t kTimeCodeSize = 3;
/// The most that is read behind the start code of a header.
constexpr size_t kLongestHeader = CMPEG4ESParser::kVolRateBytes;

void ReadUserDataRate(ByteSpan userData, FrameInfo& frame)
{
    constexpr int kMaxRate = 100;
    constexpr int kBelowOneFrame = 255;

    // Other encoders put their name here.
    if (IsPrintable(userData))
        return;
    // A last byte of 25 gives 25 and 255 gives 1; 0 and 101 to 254 give the default.
    const int rate = userData.back();
    if (rate == kBelowOneFrame)
        frame.rate = 1;
    else
        frame.rate = rate != 0 && rate <= kMaxRate ? rate : kDefaultFrameRate;
}

/// ISO/IEC 14496-2 table 6-23. There is no date, and so no time stamp.
void ReadTimeCode(ByteSpan timeCode, FrameInfo& frame)
{
    // Uses 18 of the 24 bits: 5 for the hour, 6 for the minute, a marker bit, and 6 for the
    // second.
    BitReader bits(timeCode);
    frame.hour = static_cast<int>(bits.ReadBits(5));
    frame.minute = static_cast<int>(bits.ReadBits(6));
    bits.SkipBits(1);
    frame.second = static_cast<int>(bits.ReadBits(6));
}

} // namespace

// Returns the offset just behind the first byte of the VOP header, or nothing when no VOP starts
// within the span. The span limits only the search for start codes; the header behind one may be
// read up to the end of the front.
std::optional<size_t> ReadMPEG4Headers(ByteSpan front, size_t span, FrameInfo& frame)
{
    const ByteSpan searched = front.first(std::min(front.size(), span));
    bool rateFromVol = false;
    for (size_t pos = FindStartCode(searched); pos + kStartCodeSize < searched.size();
         pos = FindStartCode(searched, pos)) {
        const uint8_t code = searched[pos + kStartCodeSize];
        pos += kStartCodeSize + 1;
        const ByteSpan header = front.subspan(pos);
        if (code == kFirstVol) {
            // Once the layer has given a rate, user data no longer changes it.
            CMPEG4ESParser::GetVolFrameRate(header, frame, rateFromVol);
        } else if (code == kUserData && !rateFromVol && header.size() >= kUserDataSize) {
            ReadUserDataRate(header.first(kUserDataSize), frame);
            // Skipped so that the search does not take user data for a start code.
            pos += kUserDataSize;
        } else if (code == kGroupOfVop && header.size() >= kTimeCodeSize) {
            ReadTimeCode(header, frame);
            pos += kTimeCodeSize;
        } else if (code == kVop && !header.empty()) {
            frame.framesubtype = VopType(header[0]);
            return pos + 1;
        }
    }
    return std::nullopt;
}

bool CRawMPEG4Stream::IsFrameHead(uint32_t window) const
{
    return std::ranges::find(kHeads, window) != std::end(kHeads);
}

FrameOutcome CRawMPEG4Stream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    return view.GetBE32(pos) == kKxAudioHead ? BuildAudioFrame(view, pos, frame) : BuildVideoFrame(view, pos, frame);
}

FrameOutcome CRawMPEG4Stream::BuildVideoFrame(CLogicData& view, int pos, FrameInfo& frame)
{
    const size_t available = view.GetSize() - pos;
    // Headers are judged only when the whole span is there, or when no more input will come.
    if (available < kHeaderSpan && !IsFlushing())
        return FrameOutcome::NeedsInput();
    // The extra bytes let a layer header that starts near the end of the span be read in full.
    const ByteSpan front = view.GetSpan(pos, std::min(available, kHeaderSpan + kLongestHeader));
    const bool hasLayer = m_parser.Parse(front.first(std::min(available, kHeaderSpan)), frame) == 0;
    const std::optional<size_t> vopEnd = ReadMPEG4Headers(front, kHeaderSpan, frame);

    // Starting behind the VOP keeps the frame's own sequence and object heads from ending it.
    // Without a VOP the search begins just before the end of the span, so that a start code lying
    // across that edge is still found.
    std::optional<int> end = FindNextHead(view, pos, static_cast<int>(vopEnd.value_or(kHeaderSpan - kStartCodeSize)));
    // At a flush the rest of the data is the last frame, but only if it contains a VOP.
    if (!end && IsFlushing() && vopEnd)
        end = view.GetSize();
    if (!end)
        return FrameOutcome::NeedsInput();

    // The size is remembered because pictures without a layer header take that of the last one
    // that had it.
    if (hasLayer) {
        m_width = frame.width;
        m_height = frame.height;
    }
    frame.frametype = kFrameVideo;
    frame.streamtype = kStreamMPEG4;
    frame.encodetype = kEncodeMPEG4;
    // Taken only after the end is known, so a frame that waits for input and is built again uses
    // one number.
    frame.frameseq = m_frameHelper.NextVideoFrameSeq();
    frame.deinterlace = kDeinterlaceUnknown;
    frame.width = m_width;
    frame.height = m_height;
    frame.SetData(view.GetSpan(pos, *end - pos));
    frame.SetBody(frame.Data());
    m_frameHelper.FillFrameInfo(frame);
    return FrameOutcome::Frame();
}

FrameOutcome CRawMPEG4Stream::BuildAudioFrame(CLogicData& view, int pos, FrameInfo& frame)
{
    const ByteSpan header = view.GetSpan(pos, m_audioHeaderSize);
    if (header.empty())
        return FrameOutcome::NeedsInput();
    const uint32_t length = KxAudioFrameLength(header, m_audioHeaderSize);
    // Except at a flush, the word behind the frame has to be there too, since CheckFrameEnd
    // compares it with the known heads.
    if (!view.HasRange(pos, length + (IsFlushing() ? 0 : kHeadWordSize)))
        return FrameOutcome::NeedsInput();

    DescribeKxAudioFrame(view.GetSpan(pos, length), m_audioHeaderSize, frame);
    frame.streamtype = kStreamAudio;
    frame.frameseq = m_frameHelper.NextAudioFrameSeq();
    return FrameOutcome::Frame();
}

FrameOutcome CRawMPEG4Stream::CheckFrameEnd(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    // Video needs no check, as its end was found by a head or by the flush. An audio frame with no
    // full word behind it is accepted as it is.
    const auto next = frame.frametype == kFrameAudio ? view.GetBE32(int64_t{pos} + frame.framedatalen) : std::nullopt;
    return next && !IsFrameHead(*next) ? FrameOutcome::Damaged(frame) : FrameOutcome::Frame();
}

} // namespace Tovra::Vexil
