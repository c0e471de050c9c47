/*
 * Scans a recording for media information, group headers and blocks, and hands out each audio or
 * video block as a frame. Scan looks for candidates; from a good one TakeRun follows blocks and
 * groups back to back, noting block places until the group is complete and DeliverBlocks builds
 * the frames. These take size, rate and date from the open group and codecs from the last media
 * information. Places and scan positions count from the start of the view, so Scan shifts them
 * whenever it consumes bytes. ParseFrameInfo describes a single block without a scan, but shares
 * the group state.
 */
#include "StreamAnalzyer/Company/HikPrivateStream.h"

#include "AVTool/HikMediaHeader.h"
#include "ESParse/StartCode.h"
#include "Records/ZeroRecord.h"
#include "StreamAnalzyer/MPEG-2/PESParser.h"
#include "Tools/ByteOrder.h"
#include "Tools/ByteSearch.h"
#include "Tools/Log.h"
#include "Tools/Time.h"

namespace Tovra::Vexil {
namespace {

/// Counts and rates are stored with this added.
constexpr uint32_t kFieldBias = 0x1000;

namespace Info { // "4HKH" and "4MSH"
constexpr int kVersion = 8, kStandard = 18, kChannels = 20, kBits = 22, kSampleRate = 24, kResolution = 28,
              kAudioCodec = 32;
}

namespace GroupField {
constexpr int kKind = 12, kBlockCount = 16, kResolution = 20, kCode = 24, kRate = 28, kTime = 44;
}

namespace BlockField {
constexpr int kFlags = 8, kLength = 16;
/// The type leads the header.
constexpr size_t kTypeSize = 2;
} // namespace BlockField

constexpr uint32_t kGroupWithSize = 0x1000;
constexpr uint32_t kGroupWithoutSize = 0x1001;
constexpr uint32_t kMaxBlocksWithSize = 3;
constexpr uint32_t kMaxBlocksWithoutSize = 6;
constexpr uint32_t kCodeOneBFrame = 0x1004;
constexpr uint32_t kCodeTwoBFrames = 0x1005;

/// Recorders of this version state the resolution in the media information only.
constexpr uint32_t kVersionWithResolution = 0x20020302;
constexpr uint16_t kStandardPal = 0x1001;
constexpr uint16_t kStandardNtsc = 0x1002;

constexpr uint16_t kBlockI = 0x1003;
constexpr uint32_t kFlagProgressive = 0x20;
constexpr uint32_t kMaxAudioLength = 1024;
constexpr uint32_t kMaxOtherLength = 5120;

struct Resolution {
    uint32_t code;
    int width;
    int palHeight; ///< 0 for a size that exists only in NTSC.
    int ntscHeight;
};

constexpr Resolution kResolutions[] = {
    {0x1001, 352, 288, 240}, {0x1002, 176, 144, 128}, {0x1003, 704, 576, 480}, {0x1004, 704, 288, 240},
    {0x1005, 96, 80, 64},    {0x1006, 320, 0, 240},   {0x1007, 160, 0, 128},   {0x1008, 528, 384, 320},
};

// FindResolution uses the distance from the first code as an index, so a gap or a swap in the
// table would yield the wrong row.
static_assert(std::ranges::all_of(kResolutions, [](const Resolution& row) {
    return row.code == kResolutions[0].code + (&row - kResolutions);
}));

/// Null for a field that is no code, such as a width and height.
const Resolution* FindResolution(uint32_t code)
{
    // Code 0x1003 gives index 2. Anything below the first code wraps around to a huge index and
    // fails the same test.
    const uint32_t index = code - kResolutions[0].code;
    return index < std::size(kResolutions) ? &kResolutions[index] : nullptr;
}

struct Codec {
    uint16_t code;
    int encodeType;
    // 0 where the code does not fix a bit rate.
    int bitRate = 0;
};

constexpr Codec kVideoCodecs[] = {{2, kEncodeMPEG2}, {3, kEncodeMPEG4}, {4, kEncodeJPEG}};

constexpr Codec kAudioCodecs[] = {
    {0x1000, kEncodeADPCM},       {0x1001, kEncodeADPCM},       {0x1002, kEncodeG729}, {0x1011, kEncodeG722, 16000},
    {0x1012, kEncodeG722, 24000}, {0x1013, kEncodeG722, 32000}, {0x2000, kEncodeMP3},  {0x3000, kEncodeAMR},
    {0x7110, kEncodeG711U},       {0x7111, kEncodeG711A},       {0x7231, kEncodeG723}, {0x7290, kEncodeG729},
};

Codec FindCodec(std::span<const Codec> codecs, uint16_t code, int otherwise)
{
    const auto codec = std::ranges::find(codecs, code, &Codec::code);
    // An unknown code gets the caller's fallback type and no bit rate.
    return codec != codecs.end() ? *codec : Codec{code, otherwise};
}

enum class BlockKind { None, Audio, Video, Other };

BlockKind KindOfBlock(std::span<const uint8_t, BlockField::kTypeSize> type)
{
    switch (LoadLE16(type.data())) {
    case 0x1001:
    case 0x1002:
        return BlockKind::Audio;
    case kBlockI:
    case kBlockI + kSubtypeP:
    case kBlockI + kSubtypeB:
        return BlockKind::Video;
    case 0x2001:
    case 0x2002:
    case 0x3001:
    case 0x3002:
    case 0x3003:
        return BlockKind::Other;
    default:
        return BlockKind::None;
    }
}

bool IsMediaInfoTag(uint32_t word)
{
    return word == FourCC("4HKH") || word == FourCC("4MSH") || word == kHikMediaMark;
}

bool IsGroupCode(uint32_t code)
{
    return (code >= 0x1001 && code <= 0x1007) || (code >= 0x2001 && code <= 0x3001);
}

// Reads the size field of a group header as a resolution code or as a plain width and height.
// False rejects the header, and the width may have been overwritten by then.
bool ReadPictureSize(uint32_t field, const CHikPrivateStream::MediaInfo* media, int& width, int& height)
{
    if (media && media->version == kVersionWithResolution)
        field = media->resolution;

    const Resolution* row = FindResolution(field);
    if (!row) {
        // The low half is the width and the high half the height: 0x01200160 is 352 by 288.
        width = static_cast<uint16_t>(field);
        height = static_cast<uint16_t>(field >> 16);
        return true;
    }
    // The height of a code depends on the video standard, so without media information the
    // caller's size is left as it is.
    if (!media)
        return true;

    const bool ntsc = media->videoStandard == kStandardNtsc;
    // Code 0x1006, for one, has no PAL height and is valid in NTSC only.
    if (!ntsc && row->palHeight == 0)
        return false;
    width = row->width;
    // Also the way out while no media information has been read: its standard is still 0, so a
    // group with a resolution code is rejected until then.
    if (!ntsc && media->videoStandard != kStandardPal)
        return false;
    height = ntsc ? row->ntscHeight : row->palHeight;
    return true;
}

} // namespace

bool CHikPrivateStream::CheckGroupHeader(GroupHeader header, int& width, int& height, const MediaInfo* media)
{
    if (LoadBE32(header.data()) != kGroupWord || !IsGroupCode(LoadLE32(&header[GroupField::kCode])))
        return false;

    const uint32_t kind = LoadLE32(&header[GroupField::kKind]);
    // A stored 0x1003 means three blocks. A value below the bias wraps to a large number and fails
    // the limits below. A count of zero passes.
    const uint32_t blockCount = LoadLE32(&header[GroupField::kBlockCount]) - kFieldBias;
    // Width and height are not touched here, which is how a group without a size keeps the one the
    // caller passed in.
    if (kind == kGroupWithoutSize)
        return blockCount <= kMaxBlocksWithoutSize;
    return kind == kGroupWithSize && blockCount <= kMaxBlocksWithSize &&
           ReadPictureSize(LoadLE32(&header[GroupField::kResolution]), media, width, height);
}

bool CHikPrivateStream::CheckBlockHeader(BlockHeader header, int width, int height)
{
    const uint32_t length = LoadLE32(&header[BlockField::kLength]);
    switch (KindOfBlock(header.first<BlockField::kTypeSize>())) {
    case BlockKind::Video: // No larger than the picture itself in 4:2:0.
        // At 352 by 288 the limit is 152064 bytes. While the size is still 0 by 0, only an empty
        // video block passes.
        return length <= static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 3 / 2;
    case BlockKind::Audio:
        return length <= kMaxAudioLength;
    case BlockKind::Other:
        return length <= kMaxOtherLength;
    default:
        return false;
    }
}

namespace {

constexpr int kBlockHeaderSize = CHikPrivateStream::kBlockHeaderSize;
constexpr int kGroupHeaderSize = CHikPrivateStream::kGroupHeaderSize;

bool IsBlockHeader(const uint8_t* header, int width, int height)
{
    return CHikPrivateStream::CheckBlockHeader(CHikPrivateStream::BlockHeader(header, kBlockHeaderSize), width, height);
}

/// What taking the block at `pos` comes to, in a group of pictures of `width` by `height`: Skip past a block that can
/// be taken now.
FrameOutcome MeasureBlock(CLogicData& view, int pos, bool flushing, int width, int height)
{
    const uint8_t* header = view.GetData(pos, kBlockHeaderSize);
    if (!header)
        return FrameOutcome::NeedsInput();
    // Held in 64 bits, so that adding a header size to a damaged length cannot overflow.
    const int64_t length = LoadLE32(&header[BlockField::kLength]);
    if (!IsBlockHeader(header, width, height) || length > kMaxFrameSize - kBlockHeaderSize)
        return FrameOutcome::NotAHead();
    // A group is taken only with the bytes of a group header behind it, except at a flush.
    if (!view.HasRange(pos, length + (flushing ? kBlockHeaderSize : kGroupHeaderSize)))
        return FrameOutcome::NeedsInput();
    return FrameOutcome::Skip(kBlockHeaderSize + static_cast<int>(length));
}

/// The view size that the block at `pos`, which needs more input, waits for: below it MeasureBlock comes to the same.
int WaitEnd(CLogicData& view, int pos)
{
    // The length is the last field of the block header, so it can be read only once the header is
    // whole. MeasureBlock has then already held it against the limits, and the cast fits.
    const std::optional<uint32_t> length = view.GetLE32(pos + BlockField::kLength);
    return pos + (length ? static_cast<int>(*length) + kGroupHeaderSize : kBlockHeaderSize);
}

/// A block header that is valid but for a length beyond any frame.
bool IsTooLarge(CLogicData& view, int pos, int width, int height)
{
    const uint8_t* header = view.GetData(pos, kBlockHeaderSize);
    return header && IsBlockHeader(header, width, height) &&
           int64_t{LoadLE32(&header[BlockField::kLength])} > kMaxFrameSize - kBlockHeaderSize;
}

} // namespace

void CHikPrivateStream::OnClear()
{
    // The noted places refer to bytes of the view and must go along with the scan positions. Media
    // information and the last group's values stay, so a later group without a size still takes
    // over the old one.
    m_nBlocksLeft = m_nScanPos = m_nWaitEnd = 0;
    m_blocks.clear();
}

// Works through the view from where the last call stopped, delivers what is complete, and consumes
// the bytes that are no longer needed.
int CHikPrivateStream::Scan(CLogicData& view, IFrameCallBack& sink, bool flushing)
{
    const auto take = [&](int candidate) -> ScanStep {
        const FrameOutcome outcome = TakeCandidate(view, candidate, sink, flushing);
        if (outcome.NeedsMoreInput())
            return {};
        // Only a Skip counts as taken. After any other outcome the search goes on one byte behind
        // the candidate.
        return {candidate + outcome.Size(), outcome.GetKind() == FrameOutcome::Kind::Skip};
    };
    const auto find = [&](int from) { return FindCandidate(view, from); };
    // A block that waits for its bytes is not looked at again before they are all there.
    const bool waiting = !flushing && view.GetSize() < m_nWaitEnd;
    // A block that still comes up short sets this again in TakeBlock.
    if (!waiting)
        m_nWaitEnd = 0;
    const ScanEnd end = waiting
                            ? ScanEnd{m_nScanPos, m_nScanPos, m_nScanPos}
                            : RunScan(m_nScanPos, flushing, find, take, [](int candidate) { return candidate + 1; });
    const int pos = end.Resume(view.GetSize(), kWordSize - 1);

    // Blocks are held until their group is complete, which damage may prevent for good. Once the
    // first one lies more than a frame's maximum behind the end of the view, what is there goes
    // out, so the view does not grow without bound. The count of blocks left stays, and later
    // blocks of the group are still accepted.
    if (flushing || (!m_blocks.empty() && view.GetSize() - m_blocks.front().pos > kMaxFrameSize))
        DeliverBlocks(view, sink);

    // The bytes of held blocks have to stay in the view. With the first one at 300 and the scan at
    // 900, 300 bytes are consumed, the block moves to 0 and the scan position to 600.
    const int keep = m_blocks.empty() ? pos : m_blocks.front().pos;
    for (BlockPlace& block : m_blocks)
        block.pos -= keep;
    m_nScanPos = pos - keep;
    // 0 stands for no wait and must not be shifted into a negative size.
    if (m_nWaitEnd != 0)
        m_nWaitEnd -= keep;
    return view.Consume(keep);
}

std::optional<int> CHikPrivateStream::FindCandidate(CLogicData& view, int from) const
{
    // A group word is a candidate everywhere. Inside an open group the two type bytes of a block
    // are enough, and media information is looked for only between groups. Two bytes match by
    // chance easily, so a candidate proves nothing until TakeCandidate has checked the header.
    const auto isCandidate = [inGroup = m_nBlocksLeft > 0](const uint8_t* bytes) {
        const uint32_t word = LoadBE32(bytes);
        return word == kGroupWord ||
               (inGroup ? KindOfBlock(std::span<const uint8_t, BlockField::kTypeSize>(bytes, BlockField::kTypeSize)) !=
                              BlockKind::None
                        : IsMediaInfoTag(word));
    };
    // Where the last group or block ended, the next one mostly begins.
    if (const uint8_t* bytes = view.GetData(from, kWordSize); bytes && isCandidate(bytes))
        return from;
    return view.Find(from, kWordSize, [&isCandidate](ByteSpan piece) {
        for (size_t i = 0; i + kWordSize <= piece.size(); ++i) {
            if (isCandidate(&piece[i]))
                return i;
        }
        // The piece's size says that it holds no candidate.
        return piece.size();
    });
}

FrameOutcome CHikPrivateStream::TakeCandidate(CLogicData& view, int pos, IFrameCallBack& sink, bool flushing)
{
    const uint32_t word = view.GetBE32(pos).value_or(0);
    if (word == kGroupWord)
        return TakeGroupHeader(view, pos, sink, flushing);
    if (IsMediaInfoTag(word))
        return ParseMediaInfo(view.GetSpan(pos, kHikMediaHeaderSize));
    return TakeBlock(view, pos, sink, flushing);
}

FrameOutcome CHikPrivateStream::ParseMediaInfo(ByteSpan block)
{
    // The span is empty until the whole media header is in the view.
    if (block.empty())
        return FrameOutcome::NeedsInput();

    // Two layouts share the same size. This one names the video codec and the audio bit rate; the
    // other has neither, but brings the version, standard and resolution by which resolution codes
    // are read. Each branch leaves alone what its layout does not state.
    if (const auto media = ReadHikMediaHeader(block)) {
        m_nVideoEncodeType = FindCodec(kVideoCodecs, media->videoCodec, kEncodeHikPrivate).encodeType;
        m_audio.channels = media->channels;
        m_audio.bitsPerSample = media->bitsPerSample;
        m_audio.samplesPerSec = media->sampleRate;
        m_audio.bitsPerSec = media->bitRate;
        SetAudioCodec(media->audioCodec);
    } else {
        m_mediaInfo = {LoadLE32(&block[Info::kVersion]), LoadLE16(&block[Info::kStandard]),
                       LoadLE32(&block[Info::kResolution])};
        // A stored 0x1002 means two channels.
        m_audio.channels = static_cast<int>(LoadLE16(&block[Info::kChannels]) - kFieldBias);
        m_audio.bitsPerSample = LoadLE16(&block[Info::kBits]);
        m_audio.samplesPerSec = static_cast<int>(LoadLE32(&block[Info::kSampleRate]));
        SetAudioCodec(LoadLE16(&block[Info::kAudioCodec]));
    }
    return FrameOutcome::Skip(kHikMediaHeaderSize);
}

void CHikPrivateStream::SetAudioCodec(uint16_t code)
{
    const Codec codec = FindCodec(kAudioCodecs, code, kEncodeUnknown);
    m_audio.encodeType = codec.encodeType;
    // For a code without a rate of its own, the bit rate known so far stays.
    if (codec.bitRate != 0)
        m_audio.bitsPerSec = codec.bitRate;
}

FrameOutcome CHikPrivateStream::TakeGroupHeader(CLogicData& view, int pos, IFrameCallBack& sink, bool flushing)
{
    const ByteSpan header = view.GetSpan(pos, kGroupHeaderSize);
    if (header.empty())
        return FrameOutcome::NeedsInput();
    // Checked before anything changes: chance bytes that look like a group word neither push out
    // held blocks nor replace the open group.
    const std::optional<PictureSize> size = CheckGroup(header.first<kGroupHeaderSize>());
    if (!size)
        return FrameOutcome::NotAHead();
    OpenGroup(view, header.first<kGroupHeaderSize>(), *size, sink);
    // The skip covers the header and all that TakeRun took behind it. A header at 100 whose run
    // ends at 5000 gives 4900.
    return FrameOutcome::Skip(TakeRun(view, pos + kGroupHeaderSize, sink, flushing).pos - pos);
}

void CHikPrivateStream::OpenGroup(CLogicData& view, GroupHeader header, PictureSize size, IFrameCallBack& sink)
{
    // The group before may have lost some of its blocks.
    if (!m_blocks.empty())
        DeliverBlocks(view, sink);
    // Only after the delivery above, since frames are built from the group's values and the old
    // blocks would otherwise get the new size, rate and date.
    SetGroup(header, size);
    m_nBlocksLeft = static_cast<int>(LoadLE32(&header[GroupField::kBlockCount]) - kFieldBias);
}

CHikPrivateStream::RunEnd CHikPrivateStream::TakeRun(CLogicData& view, int pos, IFrameCallBack& sink, bool flushing)
{
    for (;;) {
        // With no block due, only a group header can continue the run.
        const FrameOutcome block = m_nBlocksLeft > 0 ? MeasureBlock(view, pos, flushing, m_group.width, m_group.height)
                                                     : FrameOutcome::NotAHead();
        if (block.GetKind() == FrameOutcome::Kind::Skip) {
            // Only the place is noted. The frame is built when the group is complete, or earlier
            // if Scan or the next group forces it.
            m_blocks.push_back({pos, block.Size()});
            if (--m_nBlocksLeft == 0)
                DeliverBlocks(view, sink);
            pos += block.Size();
            continue;
        }
        // Also tried while blocks are still due, so that a new group can follow one that lost
        // some. A header cut short by the end of the input stops the run, and the scan finds it
        // again as a candidate.
        const ByteSpan header = view.GetSpan(pos, kGroupHeaderSize);
        const std::optional<PictureSize> size =
            header.empty() ? std::nullopt : CheckGroup(header.first<kGroupHeaderSize>());
        if (!size)
            return {pos, block};
        OpenGroup(view, header.first<kGroupHeaderSize>(), *size, sink);
        pos += kGroupHeaderSize;
    }
}

std::optional<CHikPrivateStream::PictureSize> CHikPrivateStream::CheckGroup(GroupHeader header) const
{
    // Starts from the open group's size and works on a copy, so a rejected header cannot spoil the
    // group.
    PictureSize size{m_group.width, m_group.height};
    if (!CheckGroupHeader(header, size.width, size.height, &m_mediaInfo))
        return std::nullopt;
    return size;
}

void CHikPrivateStream::SetGroup(GroupHeader header, PictureSize size)
{
    m_group.width = size.width;
    m_group.height = size.height;
    const uint32_t code = LoadLE32(&header[GroupField::kCode]);
    // The number of B frames that the group's code stands for, and 0 for other codes.
    m_group.mark = code == kCodeTwoBFrames ? 2 : code == kCodeOneBFrame ? 1 : 0;
    // A stored 0x1019 is a rate of 25.
    m_group.rate = static_cast<int>(LoadLE32(&header[GroupField::kRate]) - kFieldBias);
    // Groups of the same second share their date.
    if (const uint32_t time = LoadLE32(&header[GroupField::kTime]); time != m_group.packedTime) {
        m_group.packedTime = time;
        m_group.date = PackedTimeToDate(time);
    }
}

FrameOutcome CHikPrivateStream::TakeBlock(CLogicData& view, int pos, IFrameCallBack& sink, bool flushing)
{
    const RunEnd end = TakeRun(view, pos, sink, flushing);
    // Whatever stopped the run further on is met again when the scan gets there.
    if (end.pos != pos)
        return FrameOutcome::Skip(end.pos - pos);

    // Nothing was taken: the block here is why.
    if (end.block.NeedsMoreInput() && !flushing)
        m_nWaitEnd = WaitEnd(view, pos);
    else if (end.block.GetKind() == FrameOutcome::Kind::NotAHead &&
             IsTooLarge(view, pos, m_group.width, m_group.height))
        VX_LOG(kLogWarning, "block is larger than %d bytes, dropped\n", kMaxFrameSize);
    return end.block;
}

// Builds and hands out the held blocks in the order they were found. Has to run before Scan
// consumes bytes, while the places still match the view.
void CHikPrivateStream::DeliverBlocks(CLogicData& view, IFrameCallBack& sink)
{
    for (const BlockPlace& place : m_blocks) {
        FrameInfo frame;
        ZeroRecord(frame);
        if (!BuildFrame(view.GetSpan(place.pos, place.size), frame))
            continue;
        // The body starts 20 bytes into the block, or at 0 where BuildFrame left the block header
        // in the body.
        view.SetFrameMarks(place.pos + (frame.framebody - frame.framedata), place.pos);
        sink.OnFrame(frame, nullptr);
    }
    m_blocks.clear();
}

/// False for a block that is neither audio nor video.
bool CHikPrivateStream::BuildFrame(ByteSpan block, FrameInfo& frame)
{
    const BlockKind kind = KindOfBlock(block.first<BlockField::kTypeSize>());
    // Returns before a sequence number is drawn, so skipped blocks leave no gap in the numbering.
    if (kind == BlockKind::Other)
        return false;

    const ByteSpan payload = block.subspan(kBlockHeaderSize);
    frame.streamtype = kStreamHikPrivate;
    frame.SetData(block);
    frame.SetBody(payload);
    frame.SetDate(m_group.date);
    frame.groupmark = m_group.mark;
    DescribePicture(block, frame);

    if (kind == BlockKind::Audio) {
        frame.frametype = kFrameAudio;
        frame.encodetype = m_audio.encodeType;
        frame.frameseq = m_helper.NextAudioFrameSeq();
        frame.samplespersec = m_audio.samplesPerSec;
        frame.bitspersample = m_audio.bitsPerSample;
        frame.channels = m_audio.channels;
        frame.bitspersec = m_audio.bitsPerSec;
        return true;
    }

    frame.frametype = kFrameVideo;
    frame.framesubtype = LoadLE16(block.data()) - kBlockI;
    frame.encodetype = m_nVideoEncodeType;
    frame.frameseq = m_helper.NextVideoFrameSeq();
    // Pictures in the maker's own coding cannot be decoded without their block header.
    if (FirstWord(payload) != kLongStartCode)
        frame.SetBody(block);
    return true;
}

void CHikPrivateStream::DescribePicture(ByteSpan block, FrameInfo& frame) const
{
    frame.width = m_group.width;
    frame.height = m_group.height;
    frame.rate = m_group.rate;
    frame.deinterlace = LoadLE32(&block[BlockField::kFlags]) & kFlagProgressive ? 0 : kDeinterlaceUnknown;
}

int CHikPrivateStream::ParseFrameInfo(FrameInfo& frame)
{
    ByteSpan block = frame.Data();
    // The bytes of a group header are required even when the data begins with the block itself.
    if (block.size() < kGroupHeaderSize)
        return kErrBadParameter;
    if (const auto size = CheckGroup(block.first<kGroupHeaderSize>())) {
        // The group stays set after the call, so a later block that comes without a group header
        // is checked and described by its values.
        SetGroup(block.first<kGroupHeaderSize>(), *size);
        block = block.subspan(kGroupHeaderSize);
    }
    // All checks come before the first write to the record, which keeps it unchanged on an error.
    if (block.size() < kBlockHeaderSize || KindOfBlock(block.first<BlockField::kTypeSize>()) != BlockKind::Video ||
        !CheckBlockHeader(block.first<kBlockHeaderSize>(), m_group.width, m_group.height))
        return kErrBadParameter;

    frame.frametype = kFrameVideo;
    frame.framesubtype = LoadLE16(block.data()) - kBlockI;
    // Not the codec from the media information as in BuildFrame, since the body here includes the
    // block header.
    frame.encodetype = kEncodeHikPrivate;
    frame.frameseq = m_helper.NextVideoFrameSeq();
    frame.SetBody(block);
    DescribePicture(block, frame);
    return kOk;
}

int ProbeHikFrame(ByteSpan frame)
{
    // The first word alone decides; the header behind it is not checked.
    const uint32_t word = FirstWord(frame);
    if (word == CHikPrivateStream::kGroupWord)
        return kStreamHikPrivate;
    return word == kPackStartCode ? kStreamHikPS : kStreamUnknown;
}

} // namespace Tovra::Vexil
