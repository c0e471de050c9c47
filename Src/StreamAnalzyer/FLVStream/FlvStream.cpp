#include "StreamAnalzyer/FLVStream/FlvStream.h"

#include "AVTool/RiffFormats.h"
#include "ESParse/CodecProbe.h"
#include "ESParse/H264ESParser.h"
#include "Pipeline/ScanLoop.h"
#include "Tools/ByteOrder.h"
#include "Tools/ByteReader.h"
#include "Tools/ByteSearch.h"
#include "Tools/Log.h"

namespace Tovra::Vexil {

using namespace Flv;

namespace {

/// AVCPacketType and AACPacketType, the second byte of the data.
constexpr size_t kPacketTypeOffset = 1;
constexpr uint8_t kSequenceHeader = 0;

constexpr int kSoundRates[] = {5512, 11025, 22050, 44100};

// SoundFormat
constexpr int kSoundPcm = 0;
constexpr int kSoundAdpcm = 1;
constexpr int kSoundPcmLittleEndian = 3;
constexpr int kSoundALaw = 7;
constexpr int kSoundMuLaw = 8;

/// How far a tag reaches from its first byte.
struct TagExtent {
    size_t dataEnd;
    size_t end;
    uint32_t status;
};

size_t FindTagHeader(ByteSpan bytes)
{
    for (size_t pos = 0; pos + kTagHeaderSize <= bytes.size(); ++pos) {
        if (ReadTagHeader(&bytes[pos]))
            return pos;
    }
    return bytes.size();
}

bool HasPreviousTagSizeAt(ByteSpan tag, size_t pos)
{
    return pos + kPreviousTagSizeLength <= tag.size() && LoadBE32(&tag[pos]) == pos;
}

/// A NAL unit length may equal its own offset too, but no tag header follows that.
bool EndsEarlyAt(ByteSpan tag, size_t pos)
{
    if (pos < kTagHeaderSize || !HasPreviousTagSizeAt(tag, pos))
        return false;
    const ByteSpan next = tag.subspan(pos + kPreviousTagSizeLength);
    return next.size() < kTagHeaderSize || ReadTagHeader(next.data());
}

bool StartsWithWholeTag(ByteSpan bytes)
{
    const auto header = bytes.size() >= kTagHeaderSize ? ReadTagHeader(bytes.data()) : std::nullopt;
    return header && HasPreviousTagSizeAt(bytes, kTagHeaderSize + header->dataSize);
}

/// `tag` is all that the header claims, with the PreviousTagSize; at the end of the input it may be less. Empty when
/// the data is cut short.
std::optional<TagExtent> MeasureTag(ByteSpan tag, const TagHeader& header)
{
    const size_t dataEnd = kTagHeaderSize + header.dataSize;
    if (HasPreviousTagSizeAt(tag, dataEnd))
        return TagExtent{dataEnd, tag.size(), kStatusOk};

    // A damaged DataSize must not swallow the tags behind it, nor a false header the true one that it overlaps.
    for (size_t pos = 1; pos < std::min(dataEnd, tag.size()); ++pos) {
        if (EndsEarlyAt(tag, pos))
            return TagExtent{pos, pos + kPreviousTagSizeLength, kStatusBadLength};
        if (StartsWithWholeTag(tag.subspan(pos)))
            return TagExtent{std::max<size_t>(pos, kTagHeaderSize), pos, kStatusBadLength};
    }
    if (tag.size() < dataEnd)
        return std::nullopt;
    const bool hasPreviousTagSize = tag.size() == dataEnd + kPreviousTagSizeLength;
    return TagExtent{dataEnd, tag.size(), hasPreviousTagSize ? kStatusBadLength : kStatusOk};
}

/// The bytes at the end of length-prefixed units that the parser would only search for a further unit; 0 when the
/// units are malformed.
size_t TrailingSliceData(ByteSpan units)
{
    CByteReader reader(units);
    ByteSpan last;
    for (uint32_t length = 0; reader.Remaining() != 0;) {
        const auto unit = reader.ReadBE32(length) ? reader.TakeSpan(length) : std::nullopt;
        if (!unit)
            return 0;
        last = *unit;
    }
    const size_t headerSize = 1 + kSliceHeaderSize;
    return last.size() > headerSize && H264::IsSlice(H264::NalType(last[0])) ? last.size() - headerSize : 0;
}

/// Ends a call with the bytes from `pos` on unfinished.
int Finish(CLogicData& view, int pos, bool frameLost)
{
    const int result = view.Consume(pos);
    return frameLost ? kErrOutOfMemory : result;
}

int AudioEncodeType(int soundFormat, int bitsPerSample)
{
    switch (soundFormat) {
    case kSoundPcm:
    case kSoundPcmLittleEndian:
        return PcmEncodeType(bitsPerSample);
    case kSoundAdpcm:
        return kEncodeADPCM;
    case kSoundALaw:
        return kEncodeG711A;
    case kSoundMuLaw:
        return kEncodeG711U;
    case kSoundFormatAac:
        return kEncodeAAC;
    default:
        return kEncodeUnknown;
    }
}

} // namespace

int CFlvStream::ParseData(CLogicData& view, IFrameCallBack& sink)
{
    m_frameCopies.FreeAll();
    return Scan(view, sink, false);
}

int CFlvStream::FlushBuffer(CLogicData& view, IFrameCallBack& sink)
{
    return Scan(view, sink, true);
}

int CFlvStream::Scan(CLogicData& view, IFrameCallBack& sink, bool flushing)
{
    bool frameLost = false;
    const ScanEnd end = RunScan(
        0, flushing, [&](int from) { return view.Find(from, kTagHeaderSize, FindTagHeader); },
        [&](int pos) { return ScanStep{TakeTag(view, pos, sink, flushing, frameLost)}; }, NoPassOver);
    return Finish(view, end.Resume(view.GetSize(), kTagHeaderSize), frameLost);
}

/// Delivers the tag at `pos` and returns where the scan goes on; nothing when it needs more input. A flush does not
/// pass over such a tag: its bytes have been searched for whole tags already.
std::optional<int> CFlvStream::TakeTag(CLogicData& view, int pos, IFrameCallBack& sink, bool flushing, bool& frameLost)
{
    const TagHeader header = *ReadTagHeader(view.GetData(pos, kTagHeaderSize));
    const int64_t length = kTagHeaderSize + header.dataSize + kPreviousTagSizeLength;
    if (!flushing && !view.HasRange(pos, length))
        return std::nullopt;
    const ByteSpan tag = view.GetSpan(pos, std::min<int64_t>(length, view.GetSize() - pos));
    const auto extent = MeasureTag(tag, header);
    if (!extent)
        return std::nullopt;

    FrameInfo frame{};
    frame.streamtype = kStreamFLV;
    frame.timestamp = header.timestamp;
    frame.valid = extent->status;
    // The scan goes on behind the tag, so neither its data nor its header is needed once the frame is made.
    const ByteSpan data = tag.first(extent->dataEnd).subspan(kTagHeaderSize);
    const size_t front = m_bReuseFinishedBytes ? MaxGrowth(m_codecState) : kTagHeaderSize;
    frameLost |= BuildFrame(header.type, {data, view.GetOwnBytes(data, front)}, frame) == kErrOutOfMemory;
    if (frame.framebodylen != 0) {
        view.SetFrameMarks(pos, pos);
        sink.OnFrame(frame, nullptr);
    }
    return pos + static_cast<int>(extent->end);
}

int CFlvStream::BuildFrame(uint8_t tagType, const TagData& data, FrameInfo& frame)
{
    if (data.bytes.empty() || tagType == kTagScript)
        return kOk;
    return tagType == kTagVideo ? ParseVideoTag(data, frame) : ParseAudioTag(data, frame);
}

int CFlvStream::ParseVideoTag(const TagData& data, FrameInfo& frame)
{
    frame.frametype = kFrameVideo;
    frame.deinterlace = kDeinterlaceUnknown;
    const int codec = CodecId(data.bytes);
    if (codec == kCodecAvc)
        return ParseAvcTag(data, frame);
    if (codec != kCodecSorenson && codec != kCodecMpeg4)
        return kOk;

    frame.frameseq = NextVideoFrameSeq();
    if (const int result = ExtractPayload(kTagVideo, data, m_codecState, m_frameCopies, frame); result != kOk)
        return result;

    CESParser& parser = Parser(codec == kCodecMpeg4 ? kEncodeMPEG4 : kEncodeFLV1);
    parser.Parse(frame.Body(), frame);
    if (const int type = parser.GetFrameType(frame.Body()); type != kSubtypeUnknown)
        frame.framesubtype = type;
    // Not every I frame of MPEG-4 repeats the video object layer.
    if (codec == kCodecMpeg4 && frame.width == 0 && LastIFrame().width != 0)
        InheritPictureFormat(frame, LastIFrame());
    FillFrameInfo(frame);
    frame.encodetype = parser.GetEncodeType();
    return kOk;
}

int CFlvStream::ParseAvcTag(const TagData& tagData, FrameInfo& frame)
{
    const ByteSpan data = tagData.bytes;
    if (data.size() <= kAvcHeaderSize)
        return kOk;
    const int32_t compositionTime = static_cast<int32_t>(LoadBE24(&data[kPacketTypeOffset + 1]) << 8) >> 8;
    if (compositionTime < 0)
        VX_LOG(kLogWarning, "Negative cts, previous timestamps might be wrong.\n");
    frame.timestamp += static_cast<uint32_t>(compositionTime);

    const ByteSpan units = data.subspan(kAvcHeaderSize);
    if (data[kPacketTypeOffset] == kSequenceHeader) {
        ParseAvcSequenceHeader(units, m_codecState);
        return kOk;
    }
    if (FirstWord(units) == kLongStartCode)
        m_codecState.hasStartCodes = true;

    frame.encodetype = kEncodeH264;
    frame.frameseq = NextVideoFrameSeq();
    // Before the lengths may become start codes.
    const size_t unread = m_codecState.hasStartCodes ? 0 : TrailingSliceData(units);
    if (const int result = ExtractPayload(kTagVideo, tagData, m_codecState, m_frameCopies, frame); result != kOk)
        return result;
    Parser(kEncodeH264).Parse(frame.Body().first(frame.framebodylen - unread), frame);
    FillFrameInfo(frame);
    return kOk;
}

int CFlvStream::ParseAudioTag(const TagData& tagData, FrameInfo& frame)
{
    const ByteSpan data = tagData.bytes;
    frame.frametype = kFrameAudio;
    frame.samplespersec = kSoundRates[data[0] >> 2 & 3];
    frame.bitspersample = (data[0] & 2) != 0 ? 16 : 8;
    frame.channels = (data[0] & 1) + 1;
    frame.encodetype = AudioEncodeType(SoundFormat(data), frame.bitspersample);

    if (IsG711(frame.encodetype)) {
        frame.samplespersec = kNarrowbandRate;
    } else if (frame.encodetype == kEncodeAAC) {
        AacConfig& config = m_codecState.aacConfig;
        if (data.size() <= kAacHeaderSize)
            return kOk;
        if (data[kPacketTypeOffset] == kSequenceHeader) {
            config = ReadAacConfig(data.subspan(kAacHeaderSize)).value_or(config);
            return kOk;
        }
        if (const int rate = config.SampleRate())
            frame.samplespersec = rate;
        frame.channels = config.channelConfiguration;
    }
    frame.frameseq = NextAudioFrameSeq();
    return ExtractPayload(kTagAudio, tagData, m_codecState, m_frameCopies, frame);
}

CESParser& CFlvStream::Parser(int encodeType)
{
    if (!m_pESParser || m_pESParser->GetEncodeType() != encodeType)
        m_pESParser = CreateESParser(encodeType);
    return *m_pESParser;
}

} // namespace Tovra::Vexil
