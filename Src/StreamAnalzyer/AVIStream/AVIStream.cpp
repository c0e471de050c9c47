#include "StreamAnalzyer/AVIStream/AVIStream.h"

#include "AVTool/AudioDuration.h"
#include "ESParse/CodecProbe.h"
#include "Tools/ByteOrder.h"
#include "Tools/Log.h"

#include <utility>

namespace Tovra::Vexil {
namespace {

constexpr uint32_t kRiff = FourCC("RIFF");
constexpr uint32_t kList = FourCC("LIST");
constexpr uint32_t kLegacyIndex = FourCC("idx1");

/// A pad byte and the next id: what shows that the size of a chunk is right.
constexpr int kLookAhead = 5;

constexpr bool IsDigitAt(uint32_t id, int index)
{
    const auto character = static_cast<uint8_t>(id >> (24 - 8 * index));
    return character >= '0' && character <= '9';
}

/// By the two letters behind the stream number.
constexpr int FrameTypeOf(uint32_t id)
{
    switch (id & 0xFFFF) {
    case 'd' << 8 | 'b':
    case 'd' << 8 | 'c':
        return kFrameVideo;
    case 'w' << 8 | 'b':
        return kFrameAudio;
    default:
        return kFrameUnknown;
    }
}

constexpr bool IsDataChunk(uint32_t id)
{
    return FrameTypeOf(id) != kFrameUnknown && IsDigitAt(id, 0) && IsDigitAt(id, 1);
}

constexpr bool IsLowerCaseAt(uint32_t id, int index)
{
    const auto character = static_cast<uint8_t>(id >> (24 - 8 * index));
    return character >= 'a' && character <= 'z';
}

/// Of a stream that gives no frames, such as text, subtitles or palette changes: "01tx", "02sb", "00pc".
constexpr bool IsOtherStreamChunk(uint32_t id)
{
    return IsDigitAt(id, 0) && IsDigitAt(id, 1) && IsLowerCaseAt(id, 2) && IsLowerCaseAt(id, 3) &&
           FrameTypeOf(id) == kFrameUnknown;
}

/// Padding, indexes and the chunks of other streams. They are stepped over; the first two are full of data chunk ids.
constexpr bool IsSkippedChunk(uint32_t id)
{
    const bool openDmlIndex = id >> 16 == ('i' << 8 | 'x') && IsDigitAt(id, 2) && IsDigitAt(id, 3);
    return openDmlIndex || id == kLegacyIndex || id == FourCC("JUNK") || IsOtherStreamChunk(id);
}

/// A header list with a damaged size must not swallow the movie. No movie list begins before `from`.
ByteSpan UpToMovieList(ByteSpan bytes, size_t from)
{
    for (size_t pos = std::max<size_t>(from, kListHeadSize); pos + kListHeadSize <= bytes.size(); ++pos) {
        if (LoadBE32(&bytes[pos]) == kList && LoadBE32(&bytes[pos + kChunkHeadSize]) == FourCC("movi"))
            return bytes.first(pos);
    }
    return bytes;
}

uint32_t ToTimestamp(double milliseconds)
{
    return static_cast<uint32_t>(static_cast<int64_t>(milliseconds));
}

} // namespace

int CAVIStream::ParseData(CLogicData& view, IFrameCallBack& sink)
{
    m_frameCopies.FreeAll();
    return m_bEndOfMovie ? view.Consume(view.GetSize()) : CStreamParseBase::ParseData(view, sink);
}

void CAVIStream::OnClear()
{
    CStreamParseBase::OnClear();
    m_bEndOfMovie = false;
    m_nListSearched = 0;
}

bool CAVIStream::IsFrameHead(uint32_t window) const
{
    return IsDataChunk(window) || IsSkippedChunk(window) || window == kList;
}

bool CAVIStream::IsNextFrameHead(uint32_t window) const
{
    return (FrameTypeOf(window) != kFrameUnknown && IsDigitAt(window, 1)) || IsFrameHead(window) || window == kRiff;
}

FrameOutcome CAVIStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& /*ext*/)
{
    const uint8_t* head = view.GetData(pos, kChunkHeadSize);
    if (!head)
        return FrameOutcome::NeedsInput();
    const uint32_t id = LoadBE32(head);
    const uint32_t size = LoadLE32(head + kChunkSizeOffset);

    if (id == kList)
        return MeasureList(view, pos, size);
    const bool cutOff = IsFlushing() && !view.HasRange(pos + kChunkHeadSize, size);
    if (id == kLegacyIndex && (!m_header.openDml || cutOff)) {
        m_bEndOfMovie = !m_header.openDml;
        return FrameOutcome::Skip(view.GetSize() - pos);
    }
    const FrameOutcome measured = MeasureChunk(view, pos, size, frame);
    if (measured.NeedsMoreInput())
        return measured;
    if (!IsDataChunk(id))
        return measured.RunsToNextHead() ? measured : FrameOutcome::Skip(static_cast<int>(frame.framedatalen));

    frame.frametype = FrameTypeOf(id);
    frame.streamtype = kStreamAVI;
    frame.deinterlace = kDeinterlaceUnknown;
    if (size == 0)
        return FrameOutcome::Damaged(frame);
    if (measured.RunsToNextHead())
        return measured;
    frame.SetData(view.GetSpan(pos, frame.framedatalen));
    frame.SetBody(frame.Data().subspan(kChunkHeadSize));
    return measured;
}

/// The header list is taken whole; the scan enters any other.
FrameOutcome CAVIStream::MeasureList(CLogicData& view, int pos, uint32_t size)
{
    const auto listType = view.GetBE32(pos + kChunkHeadSize);
    if (!listType)
        return FrameOutcome::NeedsInput();
    if (*listType != FourCC("hdrl"))
        return FrameOutcome::Skip(kHeadWordSize);

    // Whole, or ended by the movie list where its size is damaged.
    const int64_t declared = int64_t{kChunkHeadSize} + size;
    const ByteSpan bytes = view.GetSpan(pos, std::min<int64_t>(declared, view.GetSize() - pos));
    const ByteSpan list = UpToMovieList(bytes, m_nListSearched);
    if (list.size() == bytes.size() && std::ssize(bytes) < declared) {
        m_nListSearched = bytes.size() - kListHeadSize + 1;
        return FrameOutcome::NeedsInput();
    }
    m_nListSearched = 0;
    if (!std::exchange(m_bHeaderFound, true))
        TakeHeader(ParseHeaderList(list));
    return FrameOutcome::Skip(static_cast<int>(list.size()));
}

/// Sets the length of a chunk whose size leads to a head, and finds any other damaged.
FrameOutcome CAVIStream::MeasureChunk(CLogicData& view, int pos, uint32_t size, FrameInfo& frame) const
{
    const int64_t length = int64_t{kChunkHeadSize} + size;
    const bool plausible = length <= kMaxFrameSize;
    if (plausible && !view.HasRange(pos, IsFlushing() ? length : length + kLookAhead))
        return FrameOutcome::NeedsInput();
    if (!plausible || !EndsAtHead(view, pos + length))
        return FrameOutcome::Damaged(frame);
    frame.framedatalen = static_cast<uint32_t>(length);
    return FrameOutcome::Frame();
}

/// With or without a pad byte, whatever the size. The end of the input will do too, and so will the zeros of a file
/// that was allocated in advance.
bool CAVIStream::EndsAtHead(CLogicData& view, int64_t end) const
{
    const uint8_t* next = view.GetData(end, kLookAhead);
    if (!next)
        return true;
    const uint32_t unpadded = LoadBE32(next);
    const uint32_t padded = LoadBE32(next + 1);
    return (unpadded | padded) == 0 || IsNextFrameHead(unpadded) || IsNextFrameHead(padded);
}

bool CAVIStream::SearchNextFrameHead(CLogicData& view, int frameStart, FrameInfo& frame)
{
    if (!MeasureEmptyChunk(view, frameStart, frame) && !CStreamParseBase::SearchNextFrameHead(view, frameStart, frame))
        return false;
    frame.framebodylen = frame.framedatalen;
    return true;
}

/// Recorders write an empty chunk for each picture that they drop, and its next head follows its size field. What the
/// search behind the head word would find, found in the words that lie there; false where none of them is a head.
bool CAVIStream::MeasureEmptyChunk(CLogicData& view, int frameStart, FrameInfo& frame) const
{
    constexpr int kWords = kChunkHeadSize - kHeadWordSize + 1;
    const uint8_t* head = view.GetData(frameStart, kChunkHeadSize + kHeadWordSize);
    if (!head || LoadLE32(head + kChunkSizeOffset) != 0)
        return false;
    for (int offset = kHeadWordSize; offset < kHeadWordSize + kWords; ++offset) {
        if (IsNextFrameHead(LoadBE32(head + offset))) {
            frame.framedatalen = offset;
            return true;
        }
    }
    return false;
}

void CAVIStream::DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* /*ext*/)
{
    if (frame.frametype == kFrameUnknown)
        return;

    // The body of a chunk with a bad length is the whole chunk, but only what follows its head describes it.
    const ByteSpan body = frame.Body();
    frame.SetBody(frame.Data().subspan(std::min<size_t>(kChunkHeadSize, frame.Data().size())));
    if (frame.frametype == kFrameVideo) {
        DescribeVideo(frame);
    } else if (const int result = DescribeAudio(frame); result != kOk) {
        ReportError(result);
        return;
    }
    if (frame.valid != kStatusOk)
        frame.SetBody(body);
    m_pCallBack->OnFrame(frame, nullptr);
}

void CAVIStream::DescribeVideo(FrameInfo& frame)
{
    const uint32_t timestamp = ToTimestamp(m_videoTimeMs);
    m_videoTimeMs += double{kMsPerSecond} / (m_header.frameRate != 0 ? m_header.frameRate : kDefaultFrameRate);
    // An empty chunk keeps the place of a picture that the recorder dropped.
    if (frame.framebodylen == 0)
        return;

    frame.encodetype = m_header.videoEncodeType;
    if (!m_pESParser)
        m_pESParser = CreateESParser(frame.encodetype);
    if (m_pESParser) {
        if (!m_pESParser->ParseWritesFrameType())
            frame.framesubtype = m_pESParser->GetFrameType(frame.Body());
        m_pESParser->Parse(frame.Body(), frame);
    }
    if (frame.width == 0 || frame.height == 0) {
        frame.width = m_header.videoFormat.biWidth;
        frame.height = m_header.videoFormat.biHeight;
    }
    frame.rate = static_cast<int>(m_header.frameRate);
    frame.ratevalue = static_cast<uint16_t>(m_header.dwRate);
    frame.ratedenominator = static_cast<uint16_t>(m_header.dwScale);
    frame.timestamp = timestamp;
    frame.frameseq = m_helper.NextVideoFrameSeq();
    m_helper.FillFromKeyFrame(frame);
}

void CAVIStream::TakeHeader(AVIHeader header)
{
    m_header = std::move(header);
    m_audioTracks.resize(std::max<size_t>(m_header.audioTracks.size(), 1));
    for (size_t track = 0; track < m_header.audioTracks.size(); ++track)
        m_audioTracks[track].format = m_header.audioTracks[track];
}

/// By the stream number in the chunk id.
uint8_t CAVIStream::TrackOf(const FrameInfo& frame) const
{
    const ByteSpan id = frame.Data();
    if (id.size() < 2)
        return 0;
    const size_t stream = (id[0] - '0') * 10 + (id[1] - '0');
    return stream < kMaxAviStreams ? m_header.trackOfStream[stream] : 0;
}

int CAVIStream::DescribeAudio(FrameInfo& frame)
{
    if (frame.framebodylen == 0)
        return kOk;

    frame.macurchannel = TrackOf(frame);
    AudioTrack& track = m_audioTracks[frame.macurchannel];
    frame.encodetype = track.format.encodeType;
    if (frame.encodetype == kEncodeAAC && track.format.aacConfig) {
        const ByteSpan adtsFrame = AddAdtsFrame(*track.format.aacConfig, frame.Body(), m_frameCopies);
        if (adtsFrame.empty())
            return kErrOutOfMemory;
        frame.SetBody(adtsFrame);
    } else if (frame.encodetype == kEncodeAAC) {
        VX_LOG(kLogError, "No Codec Data for aac!\n");
    }

    if (frame.encodetype != kEncodeUnknown) {
        constexpr int kMaxSampleBits = 64;
        const WaveFormat& format = track.format.format;
        const int bits = format.wBitsPerSample;
        frame.samplespersec = static_cast<int>(format.nSamplesPerSec);
        frame.channels = format.nChannels;
        frame.bitspersec = format.BitRate();
        frame.bitspersample = bits != 0 && bits % 8 == 0 && bits <= kMaxSampleBits ? bits : 16;
    }
    frame.timestamp = ToTimestamp(track.timeMs);
    frame.frameseq = ++track.frameCount;
    track.timeMs += AudioDuration(frame, track.format.format);
    return kOk;
}

double CAVIStream::AudioDuration(const FrameInfo& frame, const WaveFormat& format)
{
    if (const double duration = GetPlayingTimeMs(frame); duration > 0)
        return duration;
    // With one frame of a variable bit rate in each chunk, nBlockAlign holds the samples per frame.
    return format.nSamplesPerSec != 0 ? format.nBlockAlign * double{kMsPerSecond} / format.nSamplesPerSec : 0;
}

} // namespace Tovra::Vexil
