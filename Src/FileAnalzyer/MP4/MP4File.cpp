/*
 * Parses a movie in two passes and later serves its frames by index. The first pass finds the moov
 * box and loads it whole into m_moov; the second takes the frames from there one by one, completes
 * each, adds it to the frame table and hands it to the sink. Parsing and reads by index share
 * LocateSample and AssembleFrame, so a frame gets the same prefix and start codes both ways.
 * m_fileSize, m_moov and m_aacConfigs have to be set before any sample is read. When the sink
 * answers a negative value, parsing goes on but reads no more video than it needs.
 */
#include "FileAnalzyer/MP4/MP4File.h"

#include "AVTool/Adts.h"
#include "AVTool/MpegAudio.h"
#include "AVTool/SampleFormat.h"
#include "ESParse/CodecProbe.h"
#include "ESParse/H264ESParser.h"
#include "FileAnalzyer/MP4/CodecTables.h"
#include "Tools/ByteSearch.h"
#include "Tools/Log.h"

#include <algorithm>

namespace Tovra::Vexil {
namespace {

constexpr int kErrNoFrame = -1;
// Bounds the sample together with its prefix, 6291456 bytes in all.
constexpr size_t kFrameSizeLimit = 6 * 1024 * 1024;

constexpr size_t kBoxProbeSize = 16 * 1024;
constexpr size_t kLargeBoxHeaderSize = 16;
constexpr uint32_t kLargeSizeMark = 1;
constexpr uint32_t kTopLevelBoxes[] = {FourCC("ftyp"), FourCC("pdin"), FourCC("moof"), FourCC("mfra"), FourCC("mdat"),
                                       FourCC("free"), FourCC("skip"), FourCC("meta"), FourCC("moov")};

/// How far into a key frame its own SPS is looked for.
constexpr size_t kSpsSearchSize = 256;

bool HasH264CodecInfo(ByteSpan sample)
{
    // The limit may cut a unit short. That does no harm, as only the first byte of each unit is
    // looked at.
    CByteReader units(sample.first(std::min(sample.size(), kSpsSearchSize)));
    for (uint32_t length = 0; units.ReadBE32(length) && units.Remaining() > 1;) {
        if (length == 0 || length > INT32_MAX) {
            VX_LOG(kLogWarning, "AVC NAL has error length! %d\n", static_cast<int>(length));
            break;
        }
        if (H264::NalType(units.Rest().front()) == H264::kNalSps)
            return true;
        // Fails when the unit reaches past the searched bytes, so an SPS behind a long unit counts
        // as absent.
        if (!units.Skip(length))
            break;
    }
    return false;
}

/// Writes start codes over the length fields of the units that begin within the first bytes of a sample; the last of
/// them may be cut short.
void MarkUnits(std::span<uint8_t> head)
{
    for (size_t pos = 0; head.size() - pos > kAnnexBStartCode.size();) {
        const uint32_t length = LoadBE32(&head[pos]);
        if (length == 0)
            return;
        std::ranges::copy(kAnnexBStartCode, &head[pos]);
        // Compared before `pos` moves, so that `pos` cannot pass the end and wrap the subtraction
        // in the loop condition. In a head of 64 bytes, a first unit of 10 leads to position 14; a
        // second of 50 has only 46 bytes left and ends the walk.
        if (length >= head.size() - pos - kAnnexBStartCode.size())
            return;
        pos += kAnnexBStartCode.size() + length;
    }
}

int MpegAudioEncodeType(ByteSpan frame)
{
    const std::optional<MpegAudioHeader> header = ReadMpegAudioHeader(frame);
    if (header && header->layer == 3)
        return kEncodeMP3;
    // Layer 1 and unreadable headers become unknown, so the provisional type is replaced in every
    // case.
    return header && header->layer == 2 ? kEncodeMP2 : kEncodeUnknown;
}

} // namespace

int CMP4File::ParseFile(const FilePtr& file, IIndexCallBack& sink)
{
    if (!BeginParse(file))
        return kErrFileOpen;
    m_fileSize = file->GetFileSize();

    int result = ReadMovie(*file, sink);
    if (result == kOk)
        result = CallBackFrameList(*file, sink);
    m_parseCopies = {};
    m_bPictures.Reset();
    SetProcess(kProgressDone);
    // A failure of the parse itself comes before anything noted on the way.
    return result != kOk ? result : NotedResult();
}

int CMP4File::ReadMovie(IFileManipulate& file, IIndexCallBack& sink)
{
    CFileWindow window(file, kBoxProbeSize);
    const std::optional<int64_t> offset = FindMoov(window);
    if (!offset) {
        VX_LOG(kLogError, "No Moov Found \n");
        // A read error also ends the search, so it is told apart from a file that has no moov box.
        return window.GetError() != kOk ? window.GetError() : kErrBadFormat;
    }
    const int result = ParseMoov(*offset, sink);
    if (result != kOk)
        VX_LOG(kLogError, "ParseMoov Failed \n");
    return result;
}

std::optional<int64_t> CMP4File::FindMoov(CFileWindow& window) const
{
    for (int64_t offset = 0; offset < m_fileSize && !IsStopped();) {
        const ByteSpan bytes = window.At(offset, kLargeBoxHeaderSize);
        const std::optional<Box> box = ReadBox(bytes);
        if (!box)
            break;
        if (box->type == FourCC("moov"))
            return offset;

        // A size field of 1 means that the real size follows the type as 64 bits. An ftyp of 32
        // bytes and an mdat of 5000000000 lead to a moov at 5000000032.
        const bool large = box->size == kLargeSizeMark && bytes.size() >= kLargeBoxHeaderSize;
        const uint64_t size = large ? LoadBE64(box->behind.data()) : box->size;
        const bool endsInFile = size != 0 && size <= static_cast<uint64_t>(m_fileSize - offset);
        // An interrupted recording: all that follows is media data, and the moov box was never written.
        if (box->type == FourCC("mdat") && !endsInFile)
            break;
        // The lower bound makes each step at least as long as the header, so the loop always moves
        // on. Zero and sizes past the end of the file fail too.
        const bool wellFormed = endsInFile && size >= (large ? kLargeBoxHeaderSize : kBoxHeaderSize) &&
                                IsPrintable(bytes.subspan(kBoxTypeOffset, sizeof box->type));
        offset = wellFormed ? offset + static_cast<int64_t>(size) : FindTopLevelBox(window, offset + 1);
    }
    return std::nullopt;
}

/// Searches for a box of a known type; without one the answer is the end of the file.
int64_t CMP4File::FindTopLevelBox(CFileWindow& window, int64_t from) const
{
    // Goes byte by byte, as boxes have no alignment. A chance match is harmless to progress:
    // FindMoov judges its size and, if that is bad, searches on from the next byte.
    for (int64_t offset = from; !IsStopped(); ++offset) {
        const ByteSpan header = window.At(offset, kBoxHeaderSize);
        if (header.size() < kBoxHeaderSize)
            break;
        if (std::ranges::count(kTopLevelBoxes, LoadBE32(&header[kBoxTypeOffset])) != 0)
            return offset;
    }
    return m_fileSize;
}

int CMP4File::ParseMoov(int64_t offset, IIndexCallBack& sink)
{
    uint8_t sizeField[sizeof(uint32_t)];
    if (const int result = ReadAt(offset, sizeField); result != kOk)
        return result;
    const uint32_t size = LoadBE32(sizeField);
    // Comes before the allocation, so a false size cannot ask for more memory than the file has
    // bytes.
    if (size > m_fileSize - offset)
        return kErrBadFormat;

    CByteBuffer moov;
    if (moov.Resize(size) != kOk)
        return kErrOutOfMemory;
    if (const int result = ReadAt(offset, moov.WritableBytes()); result != kOk)
        return result;
    if (!m_moov.Init(std::move(moov), m_fileSize))
        return kErrBadFormat;

    FileInfo info = m_moov.GetFileInfo();
    // A movie without frames is a success, but the sink hears nothing of it.
    if (info.framecount == 0)
        return kOk;
    // The moov box itself takes up room, so no frame can be as large as the file.
    if (info.maxframesize == 0 || info.maxframesize >= m_fileSize)
        return kErrBadFormat;
    // The frames can be given without their table; only reads by index need it.
    if (!NoteResult(m_moov.AllocateFrameTable()))
        VX_LOG(kLogError, "No memory for the table of %u frames: they cannot be read by index\n", info.framecount);
    for (size_t i = 0; i < m_moov.GetAudioTrackCount(); ++i)
        m_aacConfigs[i] = ReadAacConfig(m_moov.GetAudioCodecInfo(i));
    info.filelength = static_cast<uint32_t>(m_fileSize);
    // Set before the callback, so that a count asked for from within it is already the full one.
    m_frameCount = info.framecount;
    sink.OnFileInfo(info);
    return kOk;
}

int CMP4File::CallBackFrameList(IFileManipulate& file, IIndexCallBack& sink)
{
    const uint32_t frameCount = m_frameCount;
    CReadAhead readAhead(file);
    bool refusedSample = false;
    for (uint32_t i = 0; i < frameCount && !IsStopped(); ++i) {
        std::optional<FileIndexInfo> entry = m_moov.GetNextFrame();
        if (!entry) {
            VX_LOG(kLogWarning, "FrameCount not correctly! expect %d, actually %d", static_cast<int>(frameCount),
                   static_cast<int>(i + 1));
            break;
        }
        // Taken now, because the steps below may change the frame's record.
        const bool syncSample = entry->frame.framesubtype == kSubtypeI;
        const Sample sample = LocateSample(entry->index, entry->frame, syncSample);
        if (const int result = CompleteFrame(entry->frame, sample, readAhead); result != kOk)
            return result;
        if (!syncSample)
            FindBPicture(entry->frame, sample);
        refusedSample |= entry->frame.valid == kStatusBadSample;

        // The table gets the bare sample size, since framedatalen may include the prefix by now
        // and LocateSample takes it for the sample's size on a later read. The frame is added
        // before the sink is called, so the sink can already read it by index.
        m_moov.AddFrame(*entry, sample.size, syncSample);
        if (sink.OnIndex(entry->index, entry->frame, nullptr) < 0)
            m_deliverData = false;
        // The product is formed in 64 bits, as it could overflow 32 in a long movie.
        SetProcess(static_cast<uint32_t>(uint64_t{i} * kProgressDone / frameCount));
    }
    // Callers know a sample that fits no buffer by this result.
    return refusedSample ? kErrOutOfMemory : kOk;
}

/// Adds the status, the bytes, and what only the bytes can tell.
int CMP4File::CompleteFrame(FrameInfo& frame, const Sample& sample, CReadAhead& readAhead)
{
    frame.valid = JudgeSample(frame, sample);
    const bool video = frame.frametype == kFrameVideo;
    const bool hasSize = frame.width != 0 && frame.height != 0;
    // Ends the life of the previous frame's copies, so the sink must be done with the bytes, or
    // have copied them, when OnIndex returns.
    m_parseCopies.FreeAll();
    // Only video of known dimensions can do without its bytes: audio may need them for its layer,
    // other video for its width and height.
    if (video && hasSize && !m_deliverData && frame.valid != kStatusBadSample)
        return MeasureFrame(frame, sample);
    if (const int result = ReadFrameAhead(frame, sample, readAhead); result != kOk)
        return result;

    if (!video && frame.encodetype == kEncodeMpegAudio)
        frame.encodetype = MpegAudioEncodeType(frame.Body());
    const bool parsable = frame.encodetype == kEncodeH264 || frame.encodetype == kEncodeMPEG4;
    if (video && !hasSize && parsable && frame.valid == kStatusOk) {
        // One parser serves the whole file; it is made for the type of the first frame that needs
        // it.
        if (!m_esParser)
            m_esParser = CreateESParser(frame.encodetype);
        m_esParser->Parse(frame.Body(), frame);
    }
    return kOk;
}

/// The sync sample table tells I from P; only a slice header tells a B picture.
void CMP4File::FindBPicture(FrameInfo& frame, const Sample& sample)
{
    if (frame.valid != kStatusOk || !CBPictureFinder::MayBeB(frame))
        return;
    std::array<uint8_t, CBPictureFinder::kHeadSize> copy{};
    ByteSpan head = frame.Body();
    // Without delivered bytes a short head is read, which still has its length fields; a body read
    // in full has its start codes already.
    if (head.empty()) {
        const std::span<uint8_t> bytes = std::span(copy).first(std::min<size_t>(sample.size, copy.size()));
        // A failed read leaves the picture type as it was and does not end the parse.
        if (ReadSample(sample.offset, bytes) != kOk)
            return;
        MarkUnits(bytes);
        head = bytes;
    }
    m_bPictures.Mark(frame, head, m_moov.GetVideoCodecInfo());
}

uint32_t CMP4File::JudgeSample(const FrameInfo& frame, const Sample& sample) const
{
    const bool needsAdts = frame.frametype == kFrameAudio && sample.prefixRoom != 0;
    const size_t largest = needsAdts ? kMaxAdtsPayload : kFrameSizeLimit - 1;
    // The prefix counts too: with 40 bytes of configuration a key frame may have 6291416 bytes.
    // Audio that gets an ADTS header is held to the far smaller length which that header can
    // state.
    if (sample.size == 0 || sample.size > largest || sample.prefixRoom + sample.size > kFrameSizeLimit)
        return kStatusBadSample;
    return CountPresentBytes(sample.offset, sample.size) == sample.size ? kStatusOk : kStatusOutsideFile;
}

/// Gives a video frame the lengths that it would have with its bytes.
int CMP4File::MeasureFrame(FrameInfo& frame, const Sample& sample)
{
    if (sample.prefixRoom == 0)
        return kOk;
    // Reads just what GetVideoPrefix compares: the length of the configuration or the range of the
    // SPS search, whichever is longer. A configuration of 40 bytes and a sample of 5000 need 256.
    const size_t length = std::min<size_t>(std::max(sample.prefixRoom, kSpsSearchSize), sample.size);
    uint8_t* start = m_parseCopies.Add(length);
    if (!start)
        return kErrOutOfMemory;
    if (const int result = ReadSample(sample.offset, {start, length}); result != kOk)
        return result;
    // Start codes replace length fields of the same size, so only the prefix adds to the length:
    // 5000 becomes 5040, or stays 5000 if the key frame has its own SPS.
    frame.framedatalen = sample.size + static_cast<uint32_t>(GetVideoPrefix(frame, {start, length}).size());
    frame.framebodylen = frame.framedatalen;
    return kOk;
}

/// ReadFrame for the parse, from the block where it can: in place when the block has room in front of the sample for
/// its prefix.
int CMP4File::ReadFrameAhead(FrameInfo& frame, const Sample& sample, CReadAhead& readAhead)
{
    // ReadFrame deals with the rest: refused samples become empty frames, and those beyond the
    // file's end are filled with zeros.
    if (frame.valid != kStatusOk)
        return ReadFrame(frame, sample, m_parseCopies);
    // The block follows the video, which has most of the bytes; the audio may lie far away.
    if (frame.frametype == kFrameVideo || !m_moov.HasVideoLeft())
        readAhead.Advance(sample.offset, sample.size);
    if (const std::span<uint8_t> bytes = readAhead.Take(sample.offset, sample.size, sample.prefixRoom);
        !bytes.empty()) {
        // The span begins with the room for the prefix, laid out as AssembleFrame expects its
        // block.
        AssembleFrame(frame, sample, bytes.data());
        return kOk;
    }

    uint8_t* block = m_parseCopies.Add(sample.prefixRoom + sample.size);
    if (!block)
        return kErrOutOfMemory;
    if (const int result = readAhead.Read(sample.offset, {block + sample.prefixRoom, sample.size}); result != kOk)
        return result;
    AssembleFrame(frame, sample, block);
    return kOk;
}

CMP4File::Sample CMP4File::LocateSample(const IndexInfo& index, const FrameInfo& frame, bool syncSample) const
{
    // Takes framedatalen as the bare sample size, so this must run before the frame is measured or
    // assembled. The room is an upper bound; the prefix may turn out empty.
    Sample sample{index.fileoffset, frame.framedatalen, 0};
    const ByteSpan config = m_moov.GetCodecInfo(frame);
    if (frame.frametype == kFrameAudio)
        sample.prefixRoom = config.empty() ? 0 : kAdtsHeaderSize;
    else if (syncSample)
        sample.prefixRoom = config.size();
    return sample;
}

int CMP4File::ReadFrame(FrameInfo& frame, const Sample& sample, CBlockList& copies)
{
    // Empty data with kOk lets the parse go on to the next frame.
    if (frame.valid == kStatusBadSample) {
        frame.SetData({});
        frame.SetBody({});
        return kOk;
    }
    uint8_t* block = copies.Add(sample.prefixRoom + sample.size);
    if (!block)
        return kErrOutOfMemory;
    if (const int result = ReadSample(sample.offset, {block + sample.prefixRoom, sample.size}); result != kOk)
        return result;
    AssembleFrame(frame, sample, block);
    return kOk;
}

/// What lies outside the file reads as zeros.
int CMP4File::ReadSample(int64_t offset, std::span<uint8_t> bytes)
{
    const size_t present = CountPresentBytes(offset, bytes.size());
    // In a file of 1000 bytes, a sample of 20 at offset 990 gets 10 bytes from the file and 10
    // zeros. One wholly outside causes no read at all.
    std::ranges::fill(bytes.subspan(present), 0);
    return present != 0 ? ReadAt(offset, bytes.first(present)) : kOk;
}

size_t CMP4File::CountPresentBytes(int64_t offset, size_t length) const
{
    // The range check comes first, so the difference is positive when it turns unsigned.
    return offset >= 0 && offset < m_fileSize ? std::min<uint64_t>(length, m_fileSize - offset) : 0;
}

/// Makes the frame in place. `block` holds the room for the prefix, then the sample.
void CMP4File::AssembleFrame(FrameInfo& frame, const Sample& sample, uint8_t* block) const
{
    const std::span<uint8_t> bytes(block + sample.prefixRoom, sample.size);
    // Lives outside the branch because `prefix` is only a view of it until the copy below.
    std::optional<AdtsHeaderBytes> adtsHeader;
    ByteSpan prefix;
    if (frame.frametype == kFrameVideo) {
        // Has to come before the start codes are written, as the search for an SPS walks the
        // length fields.
        if (sample.prefixRoom != 0)
            prefix = GetVideoPrefix(frame, bytes);
        if (frame.encodetype == kEncodeH264 || frame.encodetype == kEncodeH265)
            AvccToAnnexB(bytes);
    } else {
        const std::optional<AacConfig>& config = m_aacConfigs[frame.macurchannel];
        adtsHeader = config ? BuildAdtsHeader(*config, sample.size) : std::nullopt;
        if (adtsHeader)
            prefix = *adtsHeader;
    }
    // The prefix ends right where the sample begins; room that it does not need stays unused in
    // front.
    uint8_t* start = bytes.data() - prefix.size();
    std::ranges::copy(prefix, start);
    frame.SetData({start, prefix.size() + bytes.size()});
    frame.SetBody(frame.Data());
}

/// The codec configuration, unless the key frame that begins with `bytes` brings its own.
ByteSpan CMP4File::GetVideoPrefix(const FrameInfo& frame, ByteSpan bytes) const
{
    const ByteSpan config = m_moov.GetVideoCodecInfo();
    if (frame.encodetype == kEncodeH264 && HasH264CodecInfo(bytes))
        return {};
    // MPEG-4 configuration must match byte for byte at the very start, so that it is not sent
    // twice.
    if (frame.encodetype == kEncodeMPEG4 && bytes.size() >= config.size() &&
        std::ranges::equal(bytes.first(config.size()), config))
        return {};
    return config;
}

int CMP4File::LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies)
{
    // Asks the sync table rather than the record, whose subtype can have changed during the parse.
    const bool syncSample = m_moov.IsSyncSample(static_cast<uint32_t>(index.fileindex));
    return ReadFrame(frame, LocateSample(index, frame, syncSample), copies);
}

int CMP4File::FindEntry(int64_t n, IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo*) const
{
    // Frames that are announced but not yet delivered are refused like those out of range.
    if (n < 0 || n >= m_moov.GetDeliveredCount()) {
        VX_LOG(kLogWarning, "Index Invailed %d \n", static_cast<int>(n));
        return kErrNoFrame;
    }
    if (!m_moov.HasFrameTable())
        return kErrOutOfMemory;
    const FileIndexInfo entry = m_moov.GetFrameByIndex(static_cast<uint32_t>(n));
    index = entry.index;
    frame = entry.frame;
    return kOk;
}

int CMP4File::GetOneIndex(int n, IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext)
{
    // Folds every failure into one result, a missing frame table included.
    return CIndexedFile::GetOneIndex(n, index, frame, ext) == kOk ? kOk : kErrListEmpty;
}

int CMP4File::GetIndexCount(int mask, int& count) const
{
    if (mask != kMaskAll)
        return GetAllIndex(mask, nullptr, nullptr, INT32_MAX, count);
    count = static_cast<int>(std::min<uint32_t>(m_frameCount, INT32_MAX));
    return kOk;
}

int CMP4File::GetAllIndex(int mask, IndexInfo* indexes, FrameInfo* frames, int n, int& count) const
{
    // Read once, so frames that arrive during the loop stay blank in this answer.
    const uint32_t delivered = m_moov.GetDeliveredCount();
    const uint32_t end = mask == kMaskAll ? m_frameCount.load() : delivered;
    count = 0;
    if (delivered != 0 && !m_moov.HasFrameTable())
        return kErrOutOfMemory;
    for (uint32_t i = 0; i < end && count < n; ++i) {
        // With 100 frames announced, 40 delivered and room for 60, kMaskAll gives 40 full records
        // and 20 that hold only their number.
        FileIndexInfo entry = i < delivered ? m_moov.GetFrameByIndex(i) : FileIndexInfo{};
        entry.index.fileindex = i;
        if (!MatchMask(entry.frame, mask))
            continue;
        if (frames)
            frames[count] = entry.frame;
        if (indexes)
            indexes[count] = entry.index;
        ++count;
    }
    return kOk;
}

} // namespace Tovra::Vexil
