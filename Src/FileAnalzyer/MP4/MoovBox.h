#pragma once

#include "FileAnalzyer/MP4/TrackBox.h"
#include "Tools/ByteBuffer.h"

#include <atomic>
#include <vector>

namespace Tovra::Vexil {

/// A movie: its first video track, its audio tracks, and the table of the frames that were delivered. One thread reads
/// the box and walks the frames; the table only grows, so others may look into it without a lock.
class CMoovBox {
public:
    /// Audio tracks beyond these are left out, as tracks of other kinds are.
    static constexpr size_t kMaxAudioTracks = 8;

    /// Takes over the bytes of a moov box. False when it has no header or no track box.
    [[nodiscard]] bool Init(CByteBuffer moov, uint64_t fileSize);
    /// Without `filelength`.
    FileInfo GetFileInfo() const;
    /// Only for a frame that the movie has given: its audio track is the one that `macurchannel` numbers.
    ByteSpan GetCodecInfo(const FrameInfo& frame) const
    {
        return GetTrack(frame.frametype, frame.macurchannel).GetCodecData();
    }
    /// Only when the movie has given a video frame.
    ByteSpan GetVideoCodecInfo() const { return m_videoTrack->GetCodecData(); }
    size_t GetAudioTrackCount() const { return m_audioTracks.size(); }
    ByteSpan GetAudioCodecInfo(size_t track) const { return m_audioTracks[track].GetCodecData(); }

    /// Comes before the walk. Without the table the frames are still given, but cannot be found again.
    [[nodiscard]] int AllocateFrameTable();
    bool HasFrameTable() const { return m_frameTable != nullptr; }
    /// The frame with the earliest decode time, video before audio and the audio tracks in their order; empty when the
    /// tracks have none left.
    std::optional<FileIndexInfo> GetNextFrame();
    bool HasVideoLeft() const { return m_videoTrack && m_videoTrack->HasFrame(); }
    /// Enters the frame that GetNextFrame gave last, with what its bytes have told since.
    void AddFrame(const FileIndexInfo& entry, uint32_t sampleSize, bool syncSample);

    uint32_t GetDeliveredCount() const { return m_deliveredCount.load(std::memory_order_acquire); }
    /// `n` is below GetDeliveredCount, and there is a table. The lengths are those of the bare sample.
    FileIndexInfo GetFrameByIndex(uint32_t n) const;
    /// What the tables say, which the picture's own type may contradict.
    bool IsSyncSample(uint32_t n) const { return m_frameTable[n].syncSample; }

private:
    /// What a frame has of its own, at a seventh of the size of its records.
    struct mp4index {
        int64_t offset;
        uint32_t size;
        uint32_t timestamp;
        int32_t frameseq;
        int32_t rate;
        int32_t width, height;
        uint8_t frametype;
        int8_t framesubtype;
        uint8_t encodetype;
        uint8_t picstruct;
        uint8_t valid;
        uint8_t audioTrack;
        bool syncSample;
    };

    std::optional<uint32_t> ParseMvhd(const Box& mvhd);
    void ParseTracks(const Box& firstTrak, uint32_t limit, uint64_t fileSize);
    CTrackBox* FindNextTrack();
    const CTrackBox& GetTrack(int frameType, size_t audioTrack) const;

    CByteBuffer m_moovData;
    MediaTimes m_mvhd;
    std::optional<CTrackBox> m_videoTrack;
    /// In the order of the movie, which `macurchannel` numbers from 0.
    std::vector<CTrackBox> m_audioTracks;
    std::unique_ptr<mp4index[]> m_frameTable;
    std::atomic<uint32_t> m_deliveredCount{0};
    /// The date of the second of the last frame, which the frames around it share.
    uint32_t m_dateSecond = UINT32_MAX;
    TimeInfo m_date{};
};

} // namespace Tovra::Vexil
