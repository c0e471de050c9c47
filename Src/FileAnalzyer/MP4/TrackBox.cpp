/*
 * Turns one trak box into a run of frame index entries. Parse goes down the nested boxes, keeps
 * the sample tables, and lets PrepareWalk work out how many frames they can yield. After that,
 * GetCurFrame combines the next entries of the separate tables into one record: time from stts,
 * size from stsz, place from stsc and stco, picture type from stss. The tables hold their own read
 * positions, so a track can be walked once, forwards, and a skipped or doubled read would put all
 * later frames out of step.
 */
#include "FileAnalzyer/MP4/TrackBox.h"

#include "AVTool/Adts.h"
#include "Tools/Log.h"

#include <algorithm>

namespace Tovra::Vexil {
namespace {

// tkhd up to its matrix: three time fields, with the track number, layer, group, volume and reserved bytes.
constexpr size_t kTkhdTimeFields = 3;
constexpr size_t kTkhdOtherFieldsSize = 24;
constexpr size_t kMatrixSize = 36;

// The handler type comes after version and flags and one 4-byte field.
constexpr size_t kHandlerTypeOffset = kVersionAndFlagsSize + 4;

// IMA ADPCM stores a sample in 4 bits, so a file of 1000 bytes can hold up to 2000 samples.
constexpr uint64_t kImaSamplesPerByte = 2;

/// Sync samples are numbered from 1.
constexpr uint32_t kNoSyncSample = 0;

/// 0 also for an angle that is no multiple of 90 degrees. The matrix is {a, b, u, c, d, v, x, y, w}.
uint8_t QuarterTurns(std::span<const uint8_t, kMatrixSize> matrix)
{
    const auto element = [matrix](size_t n) { return static_cast<int32_t>(LoadBE32(&matrix[n * sizeof(int32_t)])); };
    const int32_t a = element(0), b = element(1), c = element(3), d = element(4);
    // The elements are signed, and the sign of b tells the two quarter turns apart. With a = 0, b
    // = 0x00010000 and c = 0xFFFF0000 the answer is 1; with the signs of b and c exchanged it is
    // 3. A negative a together with b = 0 is the half turn, 2.
    if (a == 0 && b != 0 && c != 0)
        return b > 0 ? 1 : 3;
    return a < 0 && b == 0 && d != 0 ? 2 : 0;
}

/// A child that has to be there.
std::optional<Box> FindChild(const Box& parent, uint32_t type)
{
    const std::optional<Box> child = FindBox(type, parent.Body());
    if (!child) {
        // FourCC values have their first character in the top byte. Swapping puts the characters
        // into reading order in memory, and %.4s stops after four, as no terminating zero follows.
        const uint32_t text = ByteSwap32(type);
        VX_LOG(kLogWarning, "No %.4s Box! \n", reinterpret_cast<const char*>(&text));
    }
    return child;
}

// For the log alone: a null pointer there shows which table is absent.
template <class T>
const void* AddressOf(const std::optional<T>& box)
{
    return box ? &*box : nullptr;
}

} // namespace

void CTrackBox::Parse(const Box& trak, uint64_t fileSize)
{
    if (trak.IsCut()) {
        VX_LOG(kLogWarning, "trak box has a error tag! %x", ByteSwap32(trak.type));
        return;
    }
    if (const auto tkhd = FindChild(trak, FourCC("tkhd")))
        ParseTkhd(*tkhd);
    if (const auto mdia = FindChild(trak, FourCC("mdia")))
        ParseMdia(*mdia, fileSize);
    // Hint tracks and tracks of unknown kind skip this, so their frame count stays 0 and HasFrame
    // stays false.
    if (m_kind == TrackKind::kVideo || m_kind == TrackKind::kAudio)
        PrepareWalk();
}

void CTrackBox::ParseTkhd(const Box& tkhd)
{
    CByteReader reader(tkhd.Body());
    const size_t timeFieldSize = ReadTimeFieldSize(reader);
    if (!reader.Skip(kTkhdTimeFields * timeFieldSize + kTkhdOtherFieldsSize) || reader.Remaining() < kMatrixSize)
        VX_LOG(kLogWarning, "Tkhd has no enough data! \n");
    else if (!tkhd.IsCut())
        m_quarterTurns = QuarterTurns(reader.Rest().first<kMatrixSize>());
}

void CTrackBox::ParseMdia(const Box& mdia, uint64_t fileSize)
{
    if (mdia.IsCut()) {
        VX_LOG(kLogWarning, "trak box has a error tag! %x", ByteSwap32(mdia.type));
        return;
    }
    const auto mdhd = FindChild(mdia, FourCC("mdhd"));
    // Leaving here keeps the kind unknown, so a track without a time scale gives no frames.
    if (!mdhd)
        return;
    ParseMdhd(*mdhd);
    const auto hdlr = FindChild(mdia, FourCC("hdlr"));
    if (!hdlr)
        return;
    // Has to come before minf: the kind decides how stsd is read and whether chunk mode can apply.
    ParseHdlr(*hdlr);
    if (const auto minf = FindChild(mdia, FourCC("minf")))
        ParseMinf(*minf, fileSize);
}

void CTrackBox::ParseMdhd(const Box& mdhd)
{
    // A cut box is only logged; its times are still used when enough bytes are there.
    if (mdhd.IsCut())
        VX_LOG(kLogWarning, "mdhd box has too much size! %x", mdhd.size);
    CByteReader reader(mdhd.Body());
    if (const std::optional<MediaTimes> times = ReadMediaTimes(reader))
        m_times = *times;
    else
        VX_LOG(kLogWarning, "Mdhd has no enough data! \n");
}

void CTrackBox::ParseHdlr(const Box& hdlr)
{
    CByteReader reader(hdlr.Body());
    uint32_t handlerType = 0;
    if (!reader.Skip(kHandlerTypeOffset) || !reader.ReadBE32(handlerType))
        VX_LOG(kLogWarning, "Hdlr has no enough data! \n");
    else if (handlerType == FourCC("vide"))
        m_kind = TrackKind::kVideo;
    else if (handlerType == FourCC("soun"))
        m_kind = TrackKind::kAudio;
    else if (handlerType == FourCC("hint"))
        m_kind = TrackKind::kHint;
}

void CTrackBox::ParseMinf(const Box& minf, uint64_t fileSize)
{
    if (minf.IsCut()) {
        VX_LOG(kLogWarning, "trak box has too much data! %x", minf.size);
        return;
    }
    if (const auto stbl = FindChild(minf, FourCC("stbl")))
        ParseStbl(*stbl, fileSize);
}

void CTrackBox::ParseStbl(const Box& stbl, uint64_t fileSize)
{
    if (stbl.IsCut()) {
        VX_LOG(kLogWarning, "trak box has too much size! %x", stbl.size);
        return;
    }
    std::optional<Box> child = ReadBox(stbl.Body());
    while (child && ParseStblChild(*child, fileSize)) {
        // A size with its top bit set is no size at all: the next box may follow the header.
        child = ReadBox(child->size > INT32_MAX ? child->behind : child->Following());
    }
}

/// False when the boxes that follow cannot be trusted.
bool CTrackBox::ParseStblChild(const Box& box, uint64_t fileSize)
{
    switch (box.type) {
    case FourCC("stsd"):
        // A repeated box replaces the earlier one. Since emplace comes before Parse, a table whose
        // Parse returns false still counts as present in PrepareWalk.
        m_stsd.emplace().Parse(box, m_kind);
        return true;
    case FourCC("stco"):
    case FourCC("co64"):
        return m_stco.emplace().Parse(box);
    case FourCC("stsc"):
        return m_stsc.emplace().Parse(box);
    case FourCC("stss"):
        return m_stss.emplace().Parse(box);
    case FourCC("stsz"):
        // The limit on the sample count is doubled only if stsd came before this box, because
        // IsChunkMode looks at its encode type.
        return m_stsz.emplace().Parse(box, IsChunkMode() ? fileSize * kImaSamplesPerByte : fileSize);
    case FourCC("stts"):
        return m_stts.emplace().Parse(box);
    default:
        return true;
    }
}

void CTrackBox::PrepareWalk()
{
    // An stsc without entries counts as a missing one, which leaves the track without frames.
    if (m_stsc && m_stsc->IsEmpty())
        m_stsc.reset();
    m_hasTables = m_stsd && m_stts && m_stsz && m_stco && m_stsc;
    if (!m_hasTables) {
        VX_LOG(kLogError, "Lost Box %p, %p, %p, %p, %p\n", AddressOf(m_stsd), AddressOf(m_stts), AddressOf(m_stsz),
               AddressOf(m_stco), AddressOf(m_stsc));
    }

    const uint64_t timed = m_stts ? m_stts->GetTotalSampleCount() : 0;
    const uint64_t sized = m_stsz ? m_stsz->GetSampleCount() : 0;
    const uint64_t placed = IsChunkMode() && m_stco ? m_stco->GetEntryCount() : sized;
    // The shortest table decides: 100 timed and 98 sized samples give 98 frames. In chunk mode 10
    // chunks give 10 frames, however many samples are timed. The cap keeps the sequence number
    // within int32_t.
    m_frameCount = static_cast<uint32_t>(std::min<uint64_t>({timed, placed, INT32_MAX}));
    if (m_stss)
        m_nextSyncSample = m_stss->GetCurItem().value_or(kNoSyncSample);
}

/// The samples of IMA ADPCM are too small to be frames, so each chunk makes one.
bool CTrackBox::IsChunkMode() const
{
    return m_kind == TrackKind::kAudio && m_stsd && m_stsd->GetEncodeType() == kEncodeIMA;
}

uint64_t CTrackBox::GetMaxFrameSize() const
{
    const uint64_t largestSample = m_stsz ? m_stsz->GetMaxSampleSize() : 0;
    // Audio may get an ADTS header in front, other tracks their codec data: a largest sample of
    // 50000 bytes with 40 bytes of parameter sets gives 50040.
    return largestSample + (m_kind == TrackKind::kAudio ? kAdtsHeaderSize : GetCodecData().size());
}

void CTrackBox::Describe(FrameInfo& frame) const
{
    frame.streamtype = kStreamMP4;
    frame.encodetype = m_stsd->GetEncodeType();
    if (m_kind == TrackKind::kVideo) {
        frame.frametype = kFrameVideo;
        frame.width = m_stsd->GetWidth();
        frame.height = m_stsd->GetHeight();
        frame.deinterlace = kDeinterlaceUnknown;
        frame.rotationangle = m_quarterTurns;
    } else {
        frame.frametype = kFrameAudio;
        frame.samplespersec = m_stsd->GetSampleRate();
        frame.bitspersample = m_stsd->GetBitsPerSample();
        frame.channels = m_stsd->GetChannels();
    }
}

FileIndexInfo CTrackBox::GetCurFrame()
{
    FileIndexInfo entry{};
    FrameInfo& frame = entry.frame;
    Describe(frame);
    // Counted up first, so numbers start at 1 like those in stss, and DescribePicture can compare
    // them directly.
    frame.frameseq = static_cast<int32_t>(++m_framesTaken);
    // Time and picture must be settled before the sample is taken, since taking it moves
    // m_decodeTime and the stts position on to the next frame.
    frame.timestamp = static_cast<uint32_t>(GetCurTimeMs());
    if (m_kind == TrackKind::kVideo)
        DescribePicture(frame);

    const Extent extent = IsChunkMode() ? TakeChunk() : TakeSample();
    entry.index.bodyoffset = entry.index.fileoffset = static_cast<int64_t>(extent.offset);
    frame.framebodylen = frame.framedatalen = static_cast<uint32_t>(std::min<uint64_t>(extent.size, UINT32_MAX));
    return entry;
}

CTrackBox::Extent CTrackBox::TakeSample()
{
    if (m_samplesLeftInChunk == 0) {
        // At least 1, or the decrement below would wrap around on a count of 0.
        m_samplesLeftInChunk = std::max(m_stsc->GetCurItem().value_or(1), 1U);
        m_nextOffset = m_stco->GetCurItem().value_or(kNoOffset);
    }
    --m_samplesLeftInChunk;
    const Extent sample{m_nextOffset, TakeSizeAndDuration()};
    // Samples of a chunk lie back to back: a chunk at 1000 with sizes 200 and 300 puts them at
    // 1000 and 1200. The step is capped so that the sum cannot wrap, and an offset at kNoOffset
    // stays there.
    m_nextOffset += std::min(sample.size, kNoOffset - m_nextOffset);
    return sample;
}

CTrackBox::Extent CTrackBox::TakeChunk()
{
    Extent chunk{m_stco->GetCurItem().value_or(kNoOffset), 0};
    // std::clamp needs an upper bound of at least 1, which HasFrame ensures by refusing a track
    // with no samples.
    const uint32_t sampleCount = std::clamp(m_stsc->GetCurItem().value_or(1), 1U, m_stsz->GetSampleCount());
    // Every sample has to be taken even if the summed size is replaced below, because this also
    // advances the clock and both tables.
    for (uint32_t i = 0; i < sampleCount; ++i)
        chunk.size += TakeSizeAndDuration();
    // QuickTime's tables may count the decoded samples, with a size of 1 that only stands in.
    if (m_stsz->GetMaxSampleSize() == 1)
        chunk.size = m_stsd->GetPackedSize(sampleCount).value_or(chunk.size);
    return chunk;
}

/// Moves the decode time past the next sample and answers its size.
uint32_t CTrackBox::TakeSizeAndDuration()
{
    // Some writers correct their clock with a negative delta.
    m_decodeTime += static_cast<uint64_t>(static_cast<int32_t>(m_stts->GetCurItem()));
    return m_stsz->GetCurItem().value_or(0);
}

/// The tables know sync samples and others, so a B frame comes out as a P frame.
void CTrackBox::DescribePicture(FrameInfo& frame)
{
    const bool jpeg = frame.encodetype == kEncodeJPEG;
    if (jpeg || !m_stss) {
        frame.framesubtype = jpeg ? kSubtypeJPEG : kSubtypeI;
        // Clears the rate of the picture before, so that a sample without duration gets the
        // default instead of a stale value.
        m_frameRate = 0;
        MeasureRate(1);
    } else if (m_nextSyncSample == m_framesTaken) {
        frame.framesubtype = kSubtypeI;
        // Read before measuring, as the rate is averaged up to the next sync sample. With sync
        // samples 1 and 26, a time scale of 90000 and deltas of 3600, 25 samples take 90000 units,
        // which gives 25. If no higher number follows, one sample is measured.
        m_nextSyncSample = m_stss->GetCurItem().value_or(kNoSyncSample);
        MeasureRate(m_nextSyncSample > m_framesTaken ? m_nextSyncSample - m_framesTaken : 1);
    } else {
        frame.framesubtype = kSubtypeP;
    }
    // Pictures between sync samples repeat the rate measured at the last one; before the first it
    // is 0.
    frame.rate = m_frameRate;
}

/// Over the next samples; the rate stays as it is when they take no time.
void CTrackBox::MeasureRate(uint32_t sampleCount)
{
    if (const uint64_t duration = m_stts->PeekDuration(sampleCount)) {
        const uint64_t rate = uint64_t{m_times.timescale} * sampleCount / duration;
        m_frameRate = static_cast<int>(std::min<uint64_t>(rate, INT32_MAX));
    }
    // Also reached when the division rounds down to 0, as for a time scale of 1000 and a delta of
    // 2000.
    if (m_frameRate == 0)
        m_frameRate = kDefaultFrameRate;
}

} // namespace Tovra::Vexil
