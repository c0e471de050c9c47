/*
 * Turns the bytes of a moov box into a walk over its samples: Init reads mvhd and the tracks,
 * GetNextFrame merges the tracks by time, and AddFrame stores what became of each frame, from
 * which GetFrameByIndex rebuilds it later. The delivered count links both halves, as it numbers
 * the next frame and is raised only once that frame's table entry is written. The table is sized
 * from the tracks' frame counts, so AllocateFrameTable has to come after Init and before the first
 * AddFrame.
 */
#include "FileAnalzyer/MP4/MoovBox.h"

#include "Tools/Log.h"

#include <algorithm>
#include <new>

namespace Tovra::Vexil {
namespace {

/// The rate, volume, matrix and reserved bytes of mvhd.
constexpr size_t kDurationToNextTrackIdSize = 76;

// Clamps instead of cutting off the high bits: 0x100000005 becomes UINT32_MAX, where a plain cast
// would give 5.
uint32_t Saturate(uint64_t value)
{
    return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX));
}

const CTrackBox* AddressOf(const std::optional<CTrackBox>& track)
{
    return track ? &*track : nullptr;
}

} // namespace

bool CMoovBox::Init(CByteBuffer moov, uint64_t fileSize)
{
    // The member has to own the bytes before they are parsed, because the boxes found below are
    // views into them.
    m_moovData = std::move(moov);
    const std::optional<Box> box = ReadBox(m_moovData.Bytes());
    if (!box) {
        VX_LOG(kLogWarning, "Moov has no enough data! \n");
        return false;
    }
    const std::optional<Box> mvhd = FindBox(FourCC("mvhd"), box->behind);
    if (!mvhd) {
        VX_LOG(kLogWarning, "No mvhd Box! \n");
        return false;
    }
    const std::optional<uint32_t> nextTrackId = ParseMvhd(*mvhd);
    if (!nextTrackId) {
        VX_LOG(kLogWarning, "Mvhd has no enough data! \n");
        return false;
    }
    if (mvhd->Following().empty()) {
        VX_LOG(kLogWarning, "moov box has a error tag! mvhd out memory.\n");
        return false;
    }
    // The search starts behind mvhd, so a trak in front of it is not found.
    const std::optional<Box> trak = FindBox(FourCC("trak"), mvhd->Following());
    if (!trak) {
        VX_LOG(kLogWarning, "No track Box! \n");
        return false;
    }
    // A next_track_ID of 0 wraps around to no limit.
    ParseTracks(*trak, *nextTrackId - 1, fileSize);
    // True even if no track was kept, for instance when the movie has only tracks of other kinds.
    return true;
}

/// Answers next_track_ID.
std::optional<uint32_t> CMoovBox::ParseMvhd(const Box& mvhd)
{
    CByteReader reader(mvhd.Body());
    const std::optional<MediaTimes> times = ReadMediaTimes(reader);
    uint32_t nextTrackId = 0;
    // ReadMediaTimes ends behind the duration. From there rate (4), volume (2), reserved (10),
    // matrix (36) and predefined fields (24) make up the 76 bytes to skip. m_mvhd is set only when
    // all of it could be read.
    if (!times || !reader.Skip(kDurationToNextTrackIdSize) || !reader.ReadBE32(nextTrackId))
        return std::nullopt;
    m_mvhd = *times;
    return nextTrackId;
}

void CMoovBox::ParseTracks(const Box& firstTrak, uint32_t limit, uint64_t fileSize)
{
    std::optional<Box> trak = firstTrak;
    // Tracks that are left out count towards the limit too: a next_track_ID of 3 gives a limit of
    // 2, so at most two trak boxes are looked at.
    for (uint32_t i = 0; trak && i < limit; ++i) {
        CTrackBox track;
        track.Parse(*trak, fileSize);
        const TrackKind kind = track.GetTrackType();
        // The first video track wins. A second one falls through to the log, as does an audio
        // track once the list is full.
        if (kind == TrackKind::kVideo && !m_videoTrack)
            m_videoTrack = std::move(track);
        else if (kind == TrackKind::kAudio && m_audioTracks.size() < kMaxAudioTracks)
            m_audioTracks.push_back(std::move(track));
        else
            VX_LOG(kLogError, "trackType %d repeated!", static_cast<int>(kind));
        // A track with an impossible size must not hide the next.
        trak = FindBox(FourCC("trak"), trak->IsCut() ? trak->behind : trak->Following());
    }
}

FileInfo CMoovBox::GetFileInfo() const
{
    FileInfo info{};
    info.createtime = static_cast<uint32_t>(m_mvhd.creationTime);
    // The duration is in units of the timescale and the division drops the fraction: 90500 at 1000
    // per second gives 90. A timescale of 0 must not reach the division.
    info.fileduration = m_mvhd.timescale != 0 ? Saturate(m_mvhd.duration / m_mvhd.timescale) : 0;
    if (m_videoTrack) {
        info.videocount = m_videoTrack->GetFrameCount();
        info.maxframesize = Saturate(m_videoTrack->GetMaxFrameSize());
    }
    for (const CTrackBox& audio : m_audioTracks) {
        info.audiocount += audio.GetFrameCount();
        info.maxframesize = std::max(info.maxframesize, Saturate(audio.GetMaxFrameSize()));
    }
    info.framecount = info.videocount + info.audiocount;
    return info;
}

int CMoovBox::AllocateFrameTable()
{
    // With nothrow a failed allocation gives null, which becomes the error code. The entries start
    // uninitialized, so one may be read only after AddFrame has filled it.
    m_frameTable.reset(new (std::nothrow) mp4index[GetFileInfo().framecount]);
    return m_frameTable ? kOk : kErrOutOfMemory;
}

CTrackBox* CMoovBox::FindNextTrack()
{
    // Video is the first candidate and the comparison below is strict, so on equal times the
    // earlier candidate stays.
    CTrackBox* next = HasVideoLeft() ? &*m_videoTrack : nullptr;
    for (CTrackBox& audio : m_audioTracks) {
        if (audio.HasFrame() && (!next || audio.GetCurTimeMs() < next->GetCurTimeMs()))
            next = &audio;
    }
    return next;
}

std::optional<FileIndexInfo> CMoovBox::GetNextFrame()
{
    CTrackBox* const track = FindNextTrack();
    if (!track)
        return std::nullopt;
    FileIndexInfo entry = track->GetCurFrame();
    // The audio tracks lie side by side in the vector, so the distance from its first element is
    // the channel number.
    if (track != AddressOf(m_videoTrack))
        entry.frame.macurchannel = static_cast<uint8_t>(track - m_audioTracks.data());
    // Asking does not raise the count; only AddFrame does. Without an AddFrame in between, the
    // next frame would get the same index.
    entry.index.fileindex = GetDeliveredCount();
    const uint32_t second = entry.frame.timestamp / kMsPerSecond;
    // Frames at 1000 ms and 1999 ms share second 1 and thus one DateAt call. The initial
    // UINT32_MAX is no second that a 32-bit millisecond time can reach, so the first frame
    // computes its date.
    if (second != m_dateSecond) {
        m_date = m_mvhd.DateAt(entry.frame.timestamp);
        m_dateSecond = second;
    }
    entry.frame.SetDate(m_date);
    return entry;
}

void CMoovBox::AddFrame(const FileIndexInfo& entry, uint32_t sampleSize, bool syncSample)
{
    const FrameInfo& frame = entry.frame;
    // Only the walking thread changes the count, so a load and a later store are enough. The table
    // has one entry for each frame that GetFileInfo counted, and n has to stay below that.
    const uint32_t n = GetDeliveredCount();
    if (m_frameTable) {
        m_frameTable[n] = {.offset = entry.index.fileoffset,
                           .size = sampleSize,
                           .timestamp = frame.timestamp,
                           .frameseq = frame.frameseq,
                           .rate = frame.rate,
                           .width = frame.width,
                           .height = frame.height,
                           .frametype = static_cast<uint8_t>(frame.frametype),
                           .framesubtype = static_cast<int8_t>(frame.framesubtype),
                           .encodetype = static_cast<uint8_t>(frame.encodetype),
                           .picstruct = static_cast<uint8_t>(frame.picstruct),
                           .valid = static_cast<uint8_t>(frame.valid),
                           .audioTrack = frame.macurchannel,
                           .syncSample = syncSample};
    }
    // The release pairs with the acquire in GetDeliveredCount: a thread that sees n + 1 also sees
    // entry n complete. Storing the count before the entry would break this.
    m_deliveredCount.store(n + 1, std::memory_order_release);
}

FileIndexInfo CMoovBox::GetFrameByIndex(uint32_t n) const
{
    const mp4index& stored = m_frameTable[n];
    const CTrackBox& track = GetTrack(stored.frametype, stored.audioTrack);
    FileIndexInfo entry{};
    entry.index.bodyoffset = entry.index.fileoffset = stored.offset;
    entry.index.fileindex = n;

    FrameInfo& frame = entry.frame;
    // Comes before the stored values, so that these win where both set a field.
    track.Describe(frame);
    frame.framebodylen = frame.framedatalen = stored.size;
    frame.timestamp = stored.timestamp;
    frame.frameseq = stored.frameseq;
    frame.rate = stored.rate;
    frame.width = stored.width;
    frame.height = stored.height;
    frame.framesubtype = stored.framesubtype; // NOLINT(bugprone-signed-char-misuse): kSubtypeUnknown is negative.
    frame.encodetype = stored.encodetype;
    frame.picstruct = stored.picstruct;
    frame.valid = stored.valid;
    frame.macurchannel = stored.audioTrack;
    frame.SetDate(track.DateAt(stored.timestamp));
    return entry;
}

const CTrackBox& CMoovBox::GetTrack(int frameType, size_t audioTrack) const
{
    // Every type but kFrameVideo is taken as audio. Neither branch checks that the track exists,
    // so the arguments must come from a delivered frame.
    return frameType == kFrameVideo ? *m_videoTrack : m_audioTracks[audioTrack];
}

} // namespace Tovra::Vexil
