/*
 * Walks a file of audio frames and gives each one an index entry. ParseFile asks the derived class
 * where to start, then ParseFrames alternates between FindFrame, which steps over junk to the next
 * header, and DescribeFrame, which turns the header and its bytes into a FrameInfo. The frame
 * count and the running time are members that must be raised before DescribeFrame reads them.
 */
#include "FileAnalzyer/AudioFile.h"

#include "AVTool/Adts.h"
#include "Tools/ByteSearch.h"
#include "Tools/Log.h"

#include <algorithm>

namespace Tovra::Vexil {
namespace {

constexpr uint8_t kFirstSyncByte = 0xFF;
constexpr size_t kLongestHeader = kAdtsHeaderSize;
constexpr int kDecodedSampleBits = 16;

} // namespace

int CAudioFile::ParseFile(const FilePtr& file, IIndexCallBack& sink)
{
    if (!BeginParse(file))
        return kErrFileOpen;
    m_fileSize = file->GetFileSize();

    CFileWindow window(*file, kFileBlockSize);
    const std::optional<int64_t> start = FindStart(window);
    int result = start ? ParseFrames(window, *start, sink) : kErrBadFormat;
    // FindFrame takes an empty view for the end of the file, so a failed read would pass for a
    // normal end if the window's own error did not take precedence here.
    if (window.GetError() != kOk)
        result = window.GetError();

    if (result == kOk)
        sink.OnFileInfo(GetFileInfo());
    else if (start)
        VX_LOG(kLogError, "ParseFrame Failed \n");
    SetProcess(kProgressDone);
    return result;
}

std::optional<CAudioFile::FoundFrame> CAudioFile::FindFrame(CFileWindow& window, int64_t from) const
{
    for (int64_t offset = from; offset < m_fileSize && !IsStopped();) {
        const ByteSpan bytes = window.At(offset, kLongestHeader);
        if (bytes.empty())
            break;
        if (bytes.front() != kFirstSyncByte) {
            offset += static_cast<int64_t>(FindByte(bytes, kFirstSyncByte));
            continue;
        }
        const std::optional<FrameHead> head = ReadFrameHead(bytes);
        // A header exactly at `from` follows on from the previous frame and is taken at once. One
        // found further on, say at 1003 when `from` is 1000, has to pass ConfirmFrame.
        if (head && (offset == from || ConfirmFrame(window, {offset, *head})))
            return FoundFrame{offset, *head};
        // One byte only, since the real header may begin inside the bytes that were just rejected.
        ++offset;
    }
    return std::nullopt;
}

int CAudioFile::ParseFrames(CFileWindow& window, int64_t start, IIndexCallBack& sink)
{
    int64_t position = start;
    while (const std::optional<FoundFrame> found = FindFrame(window, position)) {
        const FrameHead& head = found->head;
        const ByteSpan bytes = window.At(found->offset, head.length);
        if (bytes.empty())
            return kErrFileRead;

        ++m_frameCount;
        // Each frame's time is cut to whole milliseconds before it is added: 1152 samples at 44100
        // Hz count as 26.
        m_durationMs += head.samples * kMsPerSecond / head.sampleRate;
        const FrameInfo frame = DescribeFrame(head, bytes);
        IndexInfo index{};
        index.bodyoffset = index.fileoffset = found->offset;
        index.fileindex = -1; // A frame that is cut short gets no entry.
        if (m_indexList.AddIndex(index, frame, nullptr) == kErrOutOfMemory)
            return kErrOutOfMemory;
        sink.OnIndex(index, frame, nullptr);

        // The length is never 0, so the walk always moves on.
        position = found->offset + head.length;
        SetProgress(position, m_fileSize);
    }
    return kOk;
}

FrameInfo CAudioFile::DescribeFrame(const FrameHead& head, ByteSpan bytes) const
{
    FrameInfo frame{};
    frame.frametype = kFrameAudio;
    frame.encodetype = m_encodeType;
    frame.streamtype = m_streamType;
    frame.samplespersec = head.sampleRate;
    frame.bitspersample = kDecodedSampleBits;
    frame.channels = head.channels;
    frame.frameseq = static_cast<int32_t>(m_frameCount);
    frame.timestamp = m_durationMs;
    // Near the end of the file the view can be shorter than the header promises; the frame is then
    // marked, and its data holds only the bytes that are there.
    frame.valid = bytes.size() < head.length ? kStatusBadLength : kStatusOk;
    frame.SetData(bytes.first(std::min<size_t>(bytes.size(), head.length)));
    frame.SetBody(frame.Data());
    return frame;
}

FileInfo CAudioFile::GetFileInfo() const
{
    FileInfo info{};
    info.filelength = static_cast<uint32_t>(m_fileSize);
    info.framecount = info.audiocount = m_frameCount;
    info.fileduration = m_durationMs;
    return info;
}

} // namespace Tovra::Vexil
