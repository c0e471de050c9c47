#include "FileAnalzyer/ASF/ASFFile.h"

#include "ESParse/CodecProbe.h"
#include "Pipeline/FrameLoss.h"
#include "Tools/Utility.h"

namespace Tovra::Vexil {
namespace {

int HeaderResult(CASFHeaderObject::Outcome outcome)
{
    // Callers know a malformed header by the code for a lack of memory, and the other way round.
    switch (outcome) {
    case CASFHeaderObject::Outcome::Malformed:
        return kErrOutOfMemory;
    case CASFHeaderObject::Outcome::TooLarge:
        return kErrBadFormat;
    case CASFHeaderObject::Outcome::ReadError:
        return kErrFileRead;
    default:
        return kOk;
    }
}

/// Receives the one frame that a piece of a program stream holds.
struct DemuxedFrame final : IIndexCallBack {
    int OnIndex(const IndexInfo&, const FrameInfo& demuxed, const ExtKXAVIFrameInfo*) override
    {
        frame = demuxed;
        return kOk;
    }
    int OnFileInfo(const FileInfo&) override { return kOk; }

    std::optional<FrameInfo> frame;
};

/// `demuxed` is the record that the parse delivered for the program stream in `frame`.
int LoadDemuxedFrame(const FrameInfo& demuxed, FrameInfo& frame, CBlockList& copies)
{
    CByteBuffer payload;
    if (const int result = CMPEG2PSDemux::ExtractPayload(frame.Data(), payload); result != kOk)
        return result;
    if (payload.GetLength() < demuxed.framebodylen)
        return kErrBadFormat;

    const ByteSpan outer = frame.Data();
    frame = demuxed;
    frame.SetData(outer);
    // The parse passed over any packets before the file's first map.
    frame.framebody = copies.AddCopy(payload.Bytes().last(frame.framebodylen));
    return frame.framebody ? kOk : kErrOutOfMemory;
}

} // namespace

int CASFFile::ParseFile(const FilePtr& file, IIndexCallBack& sink)
{
    m_pIndexCallBack = &sink;
    m_nFileLength = file->GetFileSize();
    if (!BeginParse(file))
        return kErrFileOpen;

    CFileReader reader(file);
    if (const int result = HeaderResult(m_header.Read(reader)); result != kOk)
        return result;
    if (const int type = m_header.GetVideoEncodeType(); type == kEncodeH264 || type == kEncodeMPEG4)
        m_pESParser = CreateESParser(type);
    m_audio.reserve(m_header.GetAudioStreamCount());
    for (size_t i = 0; i < m_header.GetAudioStreamCount(); ++i)
        m_audio.push_back({kFrameAudio, static_cast<uint8_t>(i)});
    const int result = CASFDataObject(*this).Parse(reader, m_header.GetMinPacketSize());
    if (result == kErrBadFormat)
        return result;

    SetProgress(m_nFileLength, m_nFileLength);
    for (MediaObject& object : m_audio)
        Emit(object);
    Emit(m_video);
    Emit(m_other);
    SetProcess(kProgressDone);

    m_fileInfo.filelength = static_cast<uint32_t>(m_nFileLength);
    m_fileInfo.framecount = m_fileInfo.videocount + m_fileInfo.audiocount;
    m_fileInfo.fileduration = m_frameRate > 0 ? m_fileInfo.videocount / *m_frameRate : 0;
    sink.OnFileInfo(m_fileInfo);
    return result != kOk ? result : NotedResult();
}

bool CASFFile::OnPacket(int64_t fileOffset)
{
    SetProgress(fileOffset, m_nFileLength);
    return !IsStopped();
}

void CASFFile::OnPayload(const ASF_PAYLOAD_INFO& payload)
{
    // Streams count from 1; this is a packet of zeros, in a file that was allocated in advance.
    if (payload.streamNumber == 0)
        return;
    const std::optional<uint8_t> audioStream = m_header.FindAudioStream(payload.streamNumber);
    const bool audio = audioStream.has_value();
    const bool video = !audio && payload.streamNumber == m_header.GetVideoStreamNumber();
    MediaObject& object = audio ? m_audio[*audioStream] : video ? m_video : m_other;

    if (object.first) {
        const bool continues = !payload.wholeObject && !object.first->wholeObject &&
                               payload.streamNumber == object.first->streamNumber &&
                               static_cast<uint8_t>(payload.mediaObjectNumber - object.first->mediaObjectNumber) == 0 &&
                               (!audio || payload.offsetIntoMediaObject != 0);
        if (!continues && video)
            UpdateFrameRate(payload.presentationTime);
        if (!continues)
            Emit(object);
    }
    AppendPayload(object, payload);
    if (audio && !object.IsShort())
        Emit(object);
}

void CASFFile::AppendPayload(MediaObject& object, const ASF_PAYLOAD_INFO& payload)
{
    if (!object.first)
        object.first = payload;
    if (object.frameType == kFrameUnknown || object.lost || payload.data.empty())
        return;

    if (object.bytes.GetLength() + payload.data.size() > kMaxFrameSize) {
        VX_LOG_ENDLESS_FRAME();
        object.lost = true;
    } else if (const int result = object.bytes.Append(payload.data); result != kOk) {
        NoteResult(result);
        object.lost = true;
    } else {
        object.extents.push_back({payload.fileOffset, static_cast<uint32_t>(payload.data.size())});
    }
}

void CASFFile::UpdateFrameRate(uint32_t nextPresentationTime)
{
    if (const uint32_t interval = nextPresentationTime - m_video.first->presentationTime)
        m_frameRate = RoundHalfUp(double{kMsPerSecond} / interval);
}

void CASFFile::Emit(MediaObject& object)
{
    if (object.first && !object.lost)
        NoteResult(EmitFrame(object));
    object.first.reset();
    object.extents.clear();
    object.bytes.Reset();
    object.lost = false;
}

int CASFFile::EmitFrame(MediaObject& object)
{
    FrameInfo frame = Describe(object);
    Recipe recipe{.firstExtent = m_extents.size(),
                  .extentCount = object.extents.size(),
                  .objectSize = object.bytes.GetLength(),
                  .fixup = m_fixer.Choose(object.bytes.Bytes(), frame)};

    m_parseCopies.FreeAll();
    if (const int result = BuildFrame(recipe.fixup, object.bytes.WritableBytes(), m_parseCopies, frame); result != kOk)
        return result;
    if (frame.frametype != kFrameAudio)
        frame.rate = FindRate(frame);
    // Payloads mark only the key frames.
    m_bPictures.Mark(frame, frame.Body(), m_header.GetVideoCodecData());
    std::optional<FrameInfo> demuxed;
    const bool hik = frame.frametype == kFrameVideo && frame.encodetype == kEncodeHikH264;
    if (const int result = hik ? ParseInnerFrame(frame, recipe, demuxed) : kOk; result != kOk)
        return result;
    Withhold(frame, recipe.objectSize);

    IndexInfo index{};
    if (const int result = AddEntry(object, recipe, frame, demuxed, index); result != kOk)
        return result;

    if (hik && m_nInnerStreamType == kStreamHikPS) {
        if (!demuxed)
            return kOk;
        frame = *demuxed;
        Withhold(frame, recipe.objectSize);
    }
    if (m_pIndexCallBack->OnIndex(index, frame, nullptr) < 0)
        m_bDeliver = false;
    return kOk;
}

int CASFFile::AddEntry(const MediaObject& object, const Recipe& recipe, const FrameInfo& frame,
                       const std::optional<FrameInfo>& demuxed, IndexInfo& index)
{
    index.fileoffset = index.bodyoffset = object.first->fileOffset;
    const CVXAutoMutexLock lock(m_readMutex);
    m_extents.insert(m_extents.end(), object.extents.begin(), object.extents.end());
    m_recipes.push_back(recipe);
    const int result = m_indexList.AddIndex(index, frame, nullptr);
    if (result != kOk)
        m_recipes.pop_back();
    else if (demuxed)
        m_demuxedFrames.emplace(index.fileindex, *demuxed);
    return result;
}

/// Numbers and counts the frame too. That of a stream which is neither audio nor video has only a time.
FrameInfo CASFFile::Describe(MediaObject& object)
{
    FrameInfo frame{};
    frame.frametype = object.frameType;
    frame.timestamp = object.first->presentationTime;
    frame.markflag = object.frameType != kFrameUnknown && object.IsShort();
    if (frame.frametype == kFrameAudio) {
        m_header.FillAudioInfo(frame, object.audioStream);
        frame.frameseq = ++object.frameCount;
        ++m_fileInfo.audiocount;
    } else if (frame.frametype == kFrameVideo) {
        m_header.FillVideoInfo(frame);
        frame.framesubtype = object.first->keyFrame ? kSubtypeI : kSubtypeP;
        frame.streamtype = kStreamASF;
        frame.deinterlace = kDeinterlaceUnknown;
        frame.frameseq = static_cast<int>(++m_fileInfo.videocount);
        m_fileInfo.keyframecount += object.first->keyFrame;
        m_fileInfo.maxframesize = std::max(m_fileInfo.maxframesize, object.bytes.GetLength());
    }
    return frame;
}

int CASFFile::FindRate(const FrameInfo& frame)
{
    if (m_frameRate || frame.framesubtype != kSubtypeI)
        return m_frameRate.value_or(kDefaultFrameRate);
    FrameInfo parsed{};
    if (m_pESParser && frame.framebody)
        m_pESParser->Parse(frame.Body(), parsed);
    return parsed.rate;
}

/// A Hik private block rewrites `frame`; a program stream leaves it as it is and may give `demuxed`.
int CASFFile::ParseInnerFrame(FrameInfo& frame, Recipe& recipe, std::optional<FrameInfo>& demuxed)
{
    if (m_nInnerStreamType == kStreamUnknown)
        m_nInnerStreamType = ProbeHikFrame(frame.Data());

    if (m_nInnerStreamType == kStreamHikPrivate && m_hikPrivateStream.ParseFrameInfo(frame) == kOk)
        recipe.bodyOffset = frame.framedatalen - frame.framebodylen;
    if (m_nInnerStreamType != kStreamHikPS || frame.framedatalen == 0)
        return kOk;

    DemuxedFrame receiver;
    const int result = m_hikPsStream.ParseIndexedFrame({}, frame, receiver);
    demuxed = receiver.frame;
    if (demuxed && frame.markflag)
        demuxed->markflag = 1;
    return result;
}

/// Once the sink has declined the bytes, a record describes the object as it lies in the file.
void CASFFile::Withhold(FrameInfo& frame, uint32_t objectSize) const
{
    if (m_bDeliver)
        return;
    frame.framedata = frame.framebody = frame.auxdata = nullptr;
    frame.framedatalen = frame.framebodylen = objectSize;
    frame.auxdatalen = 0;
}

int CASFFile::BuildFrame(CASFCodecFixer::Fixup fixup, std::span<uint8_t> object, CBlockList& copies,
                         FrameInfo& frame) const
{
    if (frame.frametype == kFrameVideo) {
        frame.auxdata = m_header.GetVideoCodecData().data();
        frame.auxdatalen = static_cast<uint32_t>(m_header.GetVideoCodecData().size());
    }
    return object.empty() ? kOk : m_fixer.Fix(fixup, object, copies, frame);
}

int CASFFile::LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies)
{
    const Recipe& recipe = m_recipes[index.fileindex];
    uint8_t* object = copies.Add(recipe.objectSize);
    if (!object && recipe.objectSize != 0)
        return kErrOutOfMemory;
    for (size_t i = 0, filled = 0; i < recipe.extentCount; ++i) {
        const Extent& extent = m_extents[recipe.firstExtent + i];
        if (const int result = ReadAt(extent.offset, {object + filled, extent.length}); result != kOk)
            return result;
        filled += extent.length;
    }

    if (const int result = BuildFrame(recipe.fixup, {object, recipe.objectSize}, copies, frame); result != kOk)
        return result;
    frame.SetBody(frame.Body().subspan(recipe.bodyOffset));
    const auto demuxed = m_demuxedFrames.find(index.fileindex);
    return demuxed != m_demuxedFrames.end() ? LoadDemuxedFrame(demuxed->second, frame, copies) : kOk;
}

} // namespace Tovra::Vexil
