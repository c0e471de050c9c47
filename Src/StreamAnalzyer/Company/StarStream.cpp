/*
 * Reads index blocks and then the frames they list, which follow without heads of their own. The
 * queue m_items is the state that steers the scan: while it is empty a tag is searched for and its
 * index parsed, otherwise the next entry says how many bytes to take. Each frame is described from
 * its entry, passed through the parser of its embedded format if it has one, and sent to the sink.
 * Memory errors on the way are noted and returned at the end of the call.
 */
#include "StreamAnalzyer/Company/StarStream.h"

#include "AVTool/RiffFormats.h"
#include "Pipeline/InnerStream.h"
#include "Pipeline/ScanLoop.h"
#include "StreamAnalzyer/Company/JoinedFrame.h"
#include "StreamAnalzyer/Company/N264.h"
#include "Tools/ByteOrder.h"
#include "Tools/ByteSearch.h"
#include "Tools/Log.h"

namespace Tovra::Vexil {
namespace {

constexpr std::string_view kTag = "FGGF";
constexpr int kTagSize = kTag.size();
constexpr int kHeaderSize = 20;
constexpr int kBaseTimePos = 8;
constexpr int kCountPos = 16;

constexpr int kItemSize = 20;
namespace ItemField {
constexpr int kTime = 4, kFourCC = 8, kWidth = 14, kHeight = 16, kKind = 18;
}

bool IsKeyKind(uint16_t kind)
{
    return kind == 3 || kind == 11;
}

bool IsVideoKind(uint16_t kind)
{
    return kind == 2 || kind == 10 || IsKeyKind(kind);
}

struct Coding {
    int encodeType;
    int streamType;
};

// An encode type of unknown leaves the coding to the parser of the embedded format. For HKH4 the
// code says too little, so the frame's own bytes decide the stream type.
Coding CodingOf(uint32_t fourCC, ByteSpan frame)
{
    switch (fourCC) {
    case FourCC("X264"):
    case FourCC("H264"):
        return {kEncodeH264, kStreamStar};
    case FourCC("SVM4"):
    case FourCC("M4S2"):
        return {kEncodeMPEG4, kStreamStar};
    case FourCC("HKH4"):
        return {kEncodeUnknown, ProbeHikFrame(frame)};
    case FourCC("KXM4"):
    case FourCC("KXH4"):
        return {kEncodeUnknown, kStreamKXAV};
    case FourCC("SVH4"):
        return {kEncodeN264, kStreamLiyuan};
    default:
        return {kEncodeUnknown, kStreamStar};
    }
}

std::optional<int> FindTag(CLogicData& view, int from)
{
    return view.Find(from, kTagSize, [](ByteSpan piece) { return FindText(piece, kTag); });
}

} // namespace

int CStarStream::ParseData(CLogicData& view, IFrameCallBack& sink)
{
    // Joined frames delivered by the previous call live in these blocks, so they end here. A flush
    // goes directly to Scan and leaves them alone.
    m_blocks.FreeAll();
    return Scan(view, sink, false);
}

int CStarStream::Scan(CLogicData& view, IFrameCallBack& sink, bool flushing)
{
    m_pCallBack = &sink;
    m_deferredError = {};
    // The frames of an index block follow it without a head of their own.
    const auto find = [&](int from) { return m_items.empty() ? FindTag(view, from) : from; };
    const auto take = [&](int pos) {
        const auto size = m_items.empty() ? ParseIndexBlock(view, pos) : TakeFrame(view, pos);
        return ScanStep{size ? std::optional(pos + *size) : std::nullopt};
    };
    // A damaged count or length gives up its block.
    const auto passOver = [&](int pos) {
        // Without pending entries a tag lies at pos itself, and the search must start behind its
        // first byte or it would find the same tag again. With pending entries pos is where a
        // frame was expected, and the next tag may be right there.
        const auto tag = FindTag(view, m_items.empty() ? pos + 1 : pos);
        // The entries are kept until a tag is found, since clearing them gives up the rest of the
        // block.
        if (tag)
            m_items.clear();
        return tag;
    };
    const ScanEnd end = RunScan(0, flushing, find, take, passOver);
    const int consumed = view.Consume(end.Stop(view.GetSize(), kTagSize - 1));
    return m_deferredError.Take(consumed);
}

std::optional<int> CStarStream::ParseIndexBlock(CLogicData& view, int pos)
{
    const uint8_t* header = view.GetData(pos, kHeaderSize);
    if (!header)
        return std::nullopt;
    // The count is signed, so FF FF reads as -1. A count of zero or less skips just the tag, and
    // the search goes on behind it. The largest count, 32767, needs 655340 bytes of entries, which
    // fits an int.
    const int count = LoadUnaligned<int16_t>(header + kCountPos);
    if (count <= 0)
        return kTagSize;
    const uint8_t* entry = view.GetData(pos + kHeaderSize, count * kItemSize);
    if (!entry)
        return std::nullopt;

    // State changes only once the whole index is available. A wait for input therefore leaves
    // nothing behind, and the block can be parsed again from its start.
    m_nBaseTime = LoadLE32(header + kBaseTimePos);
    for (int i = 0; i < count; ++i, entry += kItemSize) {
        m_items.push_back({LoadLE32(entry), LoadLE32(entry + ItemField::kTime),
                           LoadUpperFourCC(entry + ItemField::kFourCC), LoadLE16(entry + ItemField::kWidth),
                           LoadLE16(entry + ItemField::kHeight), LoadLE16(entry + ItemField::kKind)});
    }
    // Has to come before the empty entries are erased, because their times count for the rate too.
    MeasureRate();
    // Entries without a frame are reported as missing, after those that have one.
    std::erase_if(m_items, [](const STAR_INDEX_ITEM& item) { return item.length == 0; });
    // Refills the queue with zeroed entries, so lengths of 500, 0, 300 become 500, 300, 0. This
    // relies on the queue having been empty when the block was parsed.
    m_items.resize(count);
    return kHeaderSize + count * kItemSize;
}

// Divides the intervals between video entries, one fewer than the pictures, by the time they span:
// 26 pictures from 0 to 1000 ms give 25. With fewer than two pictures, or a last time not after
// the first, the earlier rate stays.
void CStarStream::MeasureRate()
{
    uint32_t pictures = 0;
    uint32_t first = 0;
    uint32_t last = 0;
    for (const STAR_INDEX_ITEM& item : m_items) {
        if (!IsVideoKind(item.kind))
            continue;
        if (pictures++ == 0)
            first = item.time;
        last = item.time;
    }
    if (last > first)
        m_nFrameRate = static_cast<int>((pictures - 1) * kMsPerSecond / (last - first));
}

std::optional<int> CStarStream::TakeFrame(CLogicData& view, int pos)
{
    const STAR_INDEX_ITEM item = m_items.front();
    const bool possible = item.length <= kMaxFrameSize;
    if (possible && !view.HasRange(pos, item.length))
        return std::nullopt;
    // The entry leaves the queue only after its bytes are known to be there, so a wait for input
    // retries the same entry.
    m_items.pop_front();

    FrameInfo frame{};
    if (!possible) {
        // Nothing but this length says where the block's other frames are.
        VX_LOG(kLogWarning, "frame is larger than %d bytes, dropped\n", kMaxFrameSize);
        m_items.clear();
    }
    if (possible && item.length != 0) {
        frame.SetData(view.GetSpan(pos, item.length));
        BuildFrame(item, frame);
    } else {
        // A missing or oversized frame still reaches the sink, without data and with this status.
        frame.valid = kStatusBadLength;
    }
    DeliverFrame(view, pos, frame);
    // For an oversized frame 0 keeps the scan at this position; the queue is now empty, so the
    // search for the next tag begins here.
    return possible ? static_cast<int>(item.length) : 0;
}

void CStarStream::BuildFrame(const STAR_INDEX_ITEM& item, FrameInfo& frame)
{
    frame.SetBody(frame.Data());
    // Whatever is not a video kind is taken for audio, without a look at its fourCC.
    if (!IsVideoKind(item.kind)) {
        frame.frametype = kFrameAudio;
        frame.streamtype = kStreamStar;
        return;
    }

    const Coding coding = CodingOf(item.fourCC, frame.Data());
    frame.frametype = kFrameVideo;
    frame.framesubtype = IsKeyKind(item.kind) ? kSubtypeI : kSubtypeP;
    frame.encodetype = coding.encodeType;
    frame.streamtype = coding.streamType;
    frame.width = item.width;
    frame.height = item.height;
    frame.rate = m_nFrameRate;
    frame.deinterlace = kDeinterlaceUnknown;
    frame.timestamp = m_nBaseTime + item.time;
    frame.frameseq = m_helper.NextVideoFrameSeq();
}

/// Lets the format that the frame is in have its say, and delivers it. What that format rejects goes out as it is.
void CStarStream::DeliverFrame(CLogicData& view, int pos, FrameInfo& frame)
{
    const ByteSpan bytes = frame.Data();
    switch (frame.streamtype) {
    case kStreamHikPS:
        view.SetFrameMarks(pos, pos);
        // Must be set before ParseFrame, whose results come back through OnFrame, and that reads
        // it. Those calls do the delivering, so this case returns without sending the frame
        // itself.
        m_packs = bytes;
        if (m_hikPsStream.ParseFrame(frame, *this) == kErrOutOfMemory)
            m_deferredError.Note(kErrOutOfMemory);
        return;
    case kStreamHikPrivate:
        m_hikPrivateStream.ParseFrameInfo(frame);
        break;
    case kStreamKXAV:
        ReadKxavFrame(frame);
        break;
    case kStreamLiyuan:
        // The length fields are removed below, which leaves plain H.264. The extraction can fail
        // only for lack of memory, so any failure is noted as that.
        frame.encodetype = kEncodeH264;
        if (JoinBody(frame, m_buffer, m_blocks, [bytes](CByteBuffer& out) { return ExtractN264Nalus(bytes, out); }) !=
            kOk) {
            m_deferredError.Note(kErrOutOfMemory);
            return;
        }
        break;
    default:
        break;
    }

    static constexpr ExtKXAVIFrameInfo kNoExtensions{};
    view.SetFrameMarks(pos + BodyOffset(frame).value_or(0), pos);
    m_pCallBack->OnFrame(frame, frame.streamtype == kStreamKXAV ? &kNoExtensions : nullptr);
}

void CStarStream::ReadKxavFrame(FrameInfo& frame)
{
    m_kxavStream.ParseFrameInfo(frame);
    if (frame.frametype != kFrameVideo)
        return;

    // Key frames are remembered whole, and P and B frames take their picture format from the last
    // one. Other subtypes are left as parsed.
    const int subtype = frame.framesubtype;
    if (IsIFrameSubtype(subtype))
        m_lastKeyFrame = frame;
    else if (subtype == kSubtypeP || subtype == kSubtypeB || subtype == kSubtypePVariant1)
        InheritPictureFormat(frame, m_lastKeyFrame);
}

/// Receives what the program-stream analyzer finds in `m_packs`.
int CStarStream::OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* /*ext*/)
{
    // Taken before the frame's data is replaced by the whole listed frame, so the delivered body
    // is a joined copy of the payload alone.
    const ByteSpan payload = frame.Body();
    frame.SetData(m_packs);
    if (JoinBody(frame, m_buffer, m_blocks, [payload](CByteBuffer& out) { return out.Append(payload); }) != kOk) {
        m_deferredError.Note(kErrOutOfMemory);
        return kErrOutOfMemory;
    }
    return m_pCallBack->OnFrame(frame, nullptr);
}

} // namespace Tovra::Vexil
