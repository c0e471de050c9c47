#pragma once

#include "FileAnalzyer/MP4/SampleTables.h"
#include "FileAnalzyer/MP4/StsdBox.h"
#include "Records/IndexInfo.h"

namespace Tovra::Vexil {

/// One trak box and the walk over its samples. Composition offsets and edit lists are not read, so time stamps are
/// decode times. The bytes of the box must outlive the object.
class CTrackBox {
public:
    /// Reads what it can: a damaged track has no kind or gives no frames.
    void Parse(const Box& trak, uint64_t fileSize);

    // These never change after Parse, so any thread may ask.
    TrackKind GetTrackType() const { return m_kind; }
    uint32_t GetFrameCount() const { return m_frameCount; }
    ByteSpan GetCodecData() const { return m_stsd ? m_stsd->GetCodecData() : ByteSpan(); }
    /// The largest sample, with what may be put before it.
    uint64_t GetMaxFrameSize() const;
    /// Writes what all frames of the track have in common. Only for a track that gives frames.
    void Describe(FrameInfo& frame) const;
    /// By the track's own creation time.
    TimeInfo DateAt(uint32_t ms) const { return IsChunkMode() ? TimeInfo{} : m_times.DateAt(ms); }

    bool HasFrame() const { return m_hasTables && m_framesTaken < m_frameCount && m_stsz->GetSampleCount() != 0; }
    /// The decode time of the next frame.
    uint64_t GetCurTimeMs() const
    {
        return m_times.timescale != 0 ? m_decodeTime * kMsPerSecond / m_times.timescale : 0;
    }
    /// Describes the next frame, without its date and bytes, and moves on. Only while HasFrame.
    FileIndexInfo GetCurFrame();

private:
    struct Extent {
        uint64_t offset;
        uint64_t size;
    };

    void ParseTkhd(const Box& tkhd);
    void ParseMdia(const Box& mdia, uint64_t fileSize);
    void ParseMdhd(const Box& mdhd);
    void ParseHdlr(const Box& hdlr);
    void ParseMinf(const Box& minf, uint64_t fileSize);
    void ParseStbl(const Box& stbl, uint64_t fileSize);
    bool ParseStblChild(const Box& box, uint64_t fileSize);
    void PrepareWalk();

    bool IsChunkMode() const;
    Extent TakeSample();
    Extent TakeChunk();
    uint32_t TakeSizeAndDuration();
    void DescribePicture(FrameInfo& frame);
    void MeasureRate(uint32_t sampleCount);

    TrackKind m_kind = TrackKind::kUnknown;
    MediaTimes m_times;
    uint8_t m_quarterTurns = 0;
    uint32_t m_frameCount = 0;
    bool m_hasTables = false;

    std::optional<CStsdBox> m_stsd;
    std::optional<CStcoBox> m_stco;
    std::optional<CStscBox> m_stsc;
    std::optional<CStssBox> m_stss; ///< Without it every sample is a sync sample.
    std::optional<CStszBox> m_stsz;
    std::optional<CSttsBox> m_stts;

    uint32_t m_framesTaken = 0;
    uint64_t m_decodeTime = 0;
    uint64_t m_nextOffset = 0;
    uint32_t m_samplesLeftInChunk = 0;
    uint32_t m_nextSyncSample = 0;
    int m_frameRate = 0;
};

} // namespace Tovra::Vexil
