/*
 * Builds the frame index of an IFV recording from the tables in the file. ParseFile first reads
 * the four header objects, which yield the data end, the time divisor and the codec that the
 * entries depend on. ParseIndexObjects then moves m_nPosition from one index object to the next,
 * and AddIndexEntry turns each usable table entry into a frame. Frame bytes are read during the
 * parse only while the sink wants them; LoadFrame can fetch them later.
 */
#include "FileAnalzyer/IFV/IfvFile.h"

#include "ESParse/CodecProbe.h"
#include "FileAnalzyer/ASF/ASFObject.h"
#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {
namespace {

// The sizes of the header objects say how much of each is read, not how long it is; the stored
// size decides where the next one begins.
constexpr size_t kFileObjectSize = 68;
constexpr size_t kDataEndOffset = 60;

constexpr Guid kVideoObject = MakeGuid(0x86D15241, 0x311D, 0x11D0, 0xA3A4'00A0C90348F6);
constexpr size_t kVideoObjectSize = 56;
constexpr size_t kTimeDivisorOffset = 20;
constexpr size_t kVideoCodecOffset = 36;

constexpr Guid kAudioObject = MakeGuid(0x4B1ACBE3, 0x100B, 0x11D0, 0xA39B'00A0C90348F6);
constexpr size_t kAudioObjectSize = 48;

constexpr Guid kExtraObject = MakeGuid(0x4CFEDB20, 0x75F6, 0x11CF, 0x9C0F'00A0C90349CB);
constexpr size_t kExtraObjectSize = 28;

constexpr Guid kIndexObject = MakeGuid(0x1806D474, 0xCADF, 0x4509, 0xA4BA'9AABCB96AAE8);
constexpr size_t kIndexHeadSize = 48;
constexpr size_t kEntryCountOffset = 28;

constexpr size_t kEntrySize = 28;
constexpr size_t kEntryFrameSizeOffset = 4;
constexpr size_t kEntryTimeOffset = 8;
constexpr size_t kEntryKindOffset = 20;
constexpr uint32_t kKeyFrameKind = 3;

int VideoEncodeType(uint32_t name)
{
    switch (name) {
    case FourCC("X264"):
    case FourCC("H264"):
        return kEncodeH264;
    case FourCC("MP4S"):
    case FourCC("m4s2"):
    case FourCC("M4S2"):
        return kEncodeMPEG4;
    default:
        return kEncodeUnknown;
    }
}

} // namespace

int CIfvFile::ParseFile(const FilePtr& file, IIndexCallBack& sink)
{
    if (!BeginParse(file))
        return kErrFileOpen;
    m_pIndexCallBack = &sink;
    m_nFileLength = file->GetFileSize();
    m_fileInfo.filelength = static_cast<uint32_t>(m_nFileLength);

    int result = ParseHeaderObjects();
    if (result == kOk) {
        // The summary goes out even when the index objects end in an error, as the entries before
        // it have been counted and reported.
        result = ParseIndexObjects();
        sink.OnFileInfo(m_fileInfo);
    }
    SetProcess(kProgressDone);
    return result;
}

int CIfvFile::ParseHeaderObjects()
{
    // The position moves only after the GUID has matched, and the chain of calls below stops at
    // the first mismatch, so the four objects must come in exactly this order.
    const auto readObject = [this](const Guid& guid, std::span<uint8_t> object) {
        if (ReadAt(m_nPosition, object) != kOk || !StartsWithGuid(object, guid))
            return false;
        m_nPosition += LoadLE32(&object[kObjectSizeOffset]);
        return true;
    };
    std::array<uint8_t, kFileObjectSize> file;
    std::array<uint8_t, kVideoObjectSize> video;
    std::array<uint8_t, kAudioObjectSize> audio;
    std::array<uint8_t, kExtraObjectSize> extra;
    if (!readObject(kIfvFileObject, file) || !readObject(kVideoObject, video) || !readObject(kAudioObject, audio) ||
        !readObject(kExtraObject, extra))
        return kErrBadFormat;

    m_dataEnd = LoadLE32(&file[kDataEndOffset]);
    // Without a known file length the data end stands in for it; otherwise every entry that has
    // bytes would seem to lie outside the file.
    if (m_nFileLength <= 0)
        m_nFileLength = m_dataEnd;
    m_timeDivisor = LoadLE32(&video[kTimeDivisorOffset]);
    // Loaded big-endian, so the first character lands in the top byte: the stored bytes "H264"
    // give 0x48323634. An unknown name does not end the parse; its frames are indexed as
    // kEncodeUnknown.
    m_nVideoEncodeType = VideoEncodeType(LoadBE32(&video[kVideoCodecOffset]));
    m_pESParser = CreateESParser(m_nVideoEncodeType);
    return kOk;
}

int CIfvFile::ParseIndexObjects()
{
    // An index object may begin at the data end, unless the file ends there too.
    while (!IsStopped() && (m_nPosition < m_dataEnd || (m_nPosition == m_dataEnd && m_nPosition < m_nFileLength))) {
        SetProgress(m_nPosition, m_nFileLength);
        if (const int result = ParseIndexObject(); result != kOk)
            return result;
    }
    return NotedResult();
}

int CIfvFile::ParseIndexObject()
{
    std::array<uint8_t, kIndexHeadSize> head;
    if (const int result = ReadAt(m_nPosition, head); result != kOk)
        return result;
    const uint32_t size = LoadLE32(&head[kObjectSizeOffset]);
    const uint32_t count = LoadLE32(&head[kEntryCountOffset]);
    // The lower bound on the size keeps the subtraction below from wrapping and makes sure that
    // the walk advances.
    if (!StartsWithGuid(head, kIndexObject) || size < kIndexHeadSize)
        return kErrBadFormat;

    // The entries that lie inside both the object and the file are good, whatever the count says.
    const int64_t start = m_nPosition + std::ssize(head);
    const uint64_t inObject = (size - kIndexHeadSize) / kEntrySize;
    const uint64_t inFile = static_cast<uint64_t>(std::max<int64_t>(m_nFileLength - start, 0)) / kEntrySize;
    // The smallest of three limits. With a count of 12, an object of 328 bytes holds (328 - 48) /
    // 28 = 10 entries, and 200 bytes left in the file hold 7, so 7 are used.
    const uint64_t usable = std::min({uint64_t{count}, inObject, inFile});

    std::array<uint8_t, 256 * kEntrySize> block;
    // `done` counts bytes, not entries. 300 entries are 8400 bytes, read as one block of 7168 and
    // one of 1232. An entry that fails is passed to NoteResult and does not stop those behind it.
    for (uint64_t done = 0; done < usable * kEntrySize && !IsStopped(); done += block.size()) {
        const std::span entries(block.data(), std::min<size_t>(block.size(), usable * kEntrySize - done));
        if (const int result = ReadAt(start + static_cast<int64_t>(done), entries); result != kOk)
            return result;
        for (size_t pos = 0; pos < entries.size(); pos += kEntrySize)
            NoteResult(AddIndexEntry(entries.subspan(pos, kEntrySize)));
    }
    m_nPosition += size;
    // A count that was too high is reported only now, after the usable entries are in the index.
    // Running out of file takes precedence over running out of object.
    if (count == 0 || count > inFile)
        return kErrFileRead;
    return count > inObject ? kErrBadFormat : kOk;
}

int CIfvFile::AddIndexEntry(ByteSpan entry)
{
    IndexInfo index{};
    index.fileoffset = index.bodyoffset = LoadLE32(entry.data());
    const uint32_t size = LoadLE32(&entry[kEntryFrameSizeOffset]);
    // Refused before anything is counted, so the totals and the sequence numbers cover only
    // entries that lie inside the file.
    if (index.fileoffset + size > m_nFileLength)
        return kErrFileRead;
    if (size > kMaxFrameSize)
        return kErrBadFormat;

    FrameInfo frame{};
    frame.frametype = kFrameVideo;
    frame.framesubtype = LoadLE32(&entry[kEntryKindOffset]) == kKeyFrameKind ? kSubtypeI : kSubtypeP;
    frame.encodetype = m_nVideoEncodeType;
    frame.streamtype = kStreamIFV;
    frame.framedatalen = frame.framebodylen = size;
    // A divisor of 0 gives every frame the time 0 instead of a division by zero. Otherwise a
    // stored 50000 with a divisor of 10 becomes 5000.
    frame.timestamp = m_timeDivisor != 0 ? LoadLE32(&entry[kEntryTimeOffset]) / m_timeDivisor : 0;
    frame.deinterlace = kDeinterlaceUnknown;
    if (m_bDeliver && size != 0) {
        if (const int result = m_frameBytes.Resize(size); result != kOk)
            return result;
        if (const int result = ReadAt(index.fileoffset, m_frameBytes.WritableBytes()); result != kOk)
            return result;
        // The frame points into a buffer that the next entry reuses, so these pointers hold only
        // until then.
        frame.framedata = frame.framebody = m_frameBytes.GetData();
        if (m_pESParser)
            m_pESParser->Parse(frame.Data(), frame);
    }

    m_fileInfo.framecount = ++m_fileInfo.videocount;
    m_fileInfo.keyframecount += frame.framesubtype == kSubtypeI;
    m_fileInfo.maxframesize = std::max(m_fileInfo.maxframesize, size);
    m_fileInfo.fileduration = frame.rate > 0 ? m_fileInfo.videocount / frame.rate : 0;
    // Taken after the count was raised, so the first frame has number 1.
    frame.frameseq = static_cast<int>(m_fileInfo.videocount);

    if (const int result = m_indexList.AddIndex(index, frame, nullptr); result != kOk)
        return result;
    // A negative answer does not stop the parse: later entries are still indexed and reported,
    // just without their bytes.
    if (m_pIndexCallBack->OnIndex(index, frame, nullptr) < 0)
        m_bDeliver = false;
    return kOk;
}

// An entry of size 0 is a valid frame without data, so it succeeds without a read.
int CIfvFile::LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies)
{
    return frame.framedatalen != 0 ? CIndexedFile::LoadFrame(index, frame, copies) : kOk;
}

} // namespace Tovra::Vexil
