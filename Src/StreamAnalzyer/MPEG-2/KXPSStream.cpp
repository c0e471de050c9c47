#include "StreamAnalzyer/MPEG-2/KXPSStream.h"

#include "ESParse/StartCode.h"
#include "StreamAnalzyer/MPEG-2/PESParser.h"
#include "Tools/Log.h"

namespace Tovra::Vexil {
namespace {

/// Calls `visit(code, unit)` for each unit that KXPS uses, with as much of it as the pack holds.
template <class Visit>
void ForEachUnit(ByteSpan pack, Visit visit)
{
    for (size_t pos = FindStartCode(pack); pos + kPESPrefixSize <= pack.size(); pos = FindStartCode(pack, pos)) {
        const ByteSpan rest = pack.subspan(pos);
        const uint32_t code = LoadBE32(rest.data());
        if ((code >= kSystemHeaderCode && code <= kFirstAudioCode) || code == kFirstVideoCode) {
            const size_t length = std::min(DeclaredPESLength(rest.first<kPESPrefixSize>()), rest.size());
            visit(code, rest.first(length));
            pos += length;
        } else {
            pos += kStartCodeSize;
        }
    }
}

int FrameTypeOf(uint32_t code)
{
    return code == kFirstVideoCode ? kFrameVideo : code == kFirstAudioCode ? kFrameAudio : kFrameUnknown;
}

template <class Visit>
void ForEachPayload(ByteSpan pack, int frameType, Visit visit)
{
    ForEachUnit(pack, [&](uint32_t code, ByteSpan unit) {
        if (frameType == kFrameUnknown || FrameTypeOf(code) != frameType || unit.size() < kPESFixedHeaderSize)
            return;
        ByteSpan payload;
        LocatePESPayload(unit, payload);
        visit(payload);
    });
}

} // namespace

int CKXPSStream::ParseData(CLogicData& view, IFrameCallBack& sink)
{
    m_frameCopies.FreeAll();
    return Scan(view, sink, false);
}

int CKXPSStream::FlushBuffer(CLogicData& view, IFrameCallBack& sink)
{
    return Scan(view, sink, true);
}

int CKXPSStream::Scan(CLogicData& view, IFrameCallBack& sink, bool atEnd)
{
    int result = kOk;
    while (const auto pack = m_scanner.NextPack(view, atEnd)) {
        if (!pack->hasHeader)
            continue;
        if (pack->end - pack->start >= kMaxFrameSize)
            VX_LOG(kLogError, "A pack of %d bytes or more is dropped.\n", kMaxFrameSize);
        else if (DeliverPack(view, *pack, sink) != kOk)
            result = kErrOutOfMemory;
    }
    // A cut that the view refuses leaves the scanner counting in offsets of other bytes, so it starts again.
    if (const int consumed = view.Consume(static_cast<int>(m_scanner.FirstUnfinished() - view.GetBaseOffset()));
        consumed != kOk) {
        OnClear();
        return consumed;
    }
    return result;
}

int CKXPSStream::DeliverPack(CLogicData& view, const PSPack& pack, IFrameCallBack& sink)
{
    const ByteSpan bytes = pack.Bytes(view);
    FrameInfo frame{};
    ParsePack(bytes, frame);
    if (const int result = ExtractPesPayload(bytes, frame, m_frameCopies); result != kOk)
        return result;
    frame.SetData(bytes);
    const int64_t start = pack.start - view.GetBaseOffset();
    view.SetFrameMarks(start, start);
    sink.OnFrame(frame, nullptr);
    return kOk;
}

int CKXPSStream::ExtractPesPayload(ByteSpan pack, FrameInfo& frame, CBlockList& copies)
{
    size_t length = 0;
    ForEachPayload(pack, frame.frametype, [&](ByteSpan payload) { length += payload.size(); });
    uint8_t* out = copies.Add(length);
    if (!out && length != 0)
        return kErrOutOfMemory;
    frame.SetBody({out, length});
    ForEachPayload(pack, frame.frametype, [&](ByteSpan payload) { out = std::ranges::copy(payload, out).out; });
    return kOk;
}

void CKXPSStream::ParsePack(ByteSpan pack, FrameInfo& frame)
{
    ForEachUnit(pack, [&](uint32_t code, ByteSpan unit) {
        if (code == kStreamMapCode)
            ParseMap(unit);
        if (FrameTypeOf(code) == kFrameUnknown)
            return;
        frame.frametype = FrameTypeOf(code);
        frame.markflag |= unit.size() < DeclaredPESLength(unit.first<kPESPrefixSize>());
        if (frame.frametype == kFrameAudio)
            m_bKeyFrame = false;
        (frame.frametype == kFrameAudio ? m_audioClock : m_videoClock).ReadPTS(unit);
    });

    frame.streamtype = kStreamKXPS;
    if (frame.frametype == kFrameVideo) {
        DescribeVideo(frame);
    } else if (frame.frametype == kFrameAudio) {
        frame.frameseq = m_helper.NextAudioFrameSeq();
        m_audio.Describe(frame);
        m_audioClock.Stamp(frame);
    }
}

void CKXPSStream::ParseMap(ByteSpan map)
{
    m_bKeyFrame = true;
    CByteReader reader(map);
    uint16_t infoLength = 0;
    uint16_t entriesLength = 0;
    if (!reader.Skip(kMapInfoLengthPos) || !reader.ReadBE16(infoLength) || !reader.Skip(infoLength) ||
        !reader.ReadBE16(entriesLength))
        return;

    // The head of the last entry need not be counted in elementary_stream_map_length.
    CByteReader entries(reader.Rest().first(std::min(entriesLength + kMapEntryHeadSize, reader.Remaining())));
    for (auto entry = ReadMapEntry(entries); entry && entry->descriptors; entry = ReadMapEntry(entries)) {
        if (entry->descriptors->size() < kKXDescriptorSize)
            continue;
        const int frameType = FrameTypeOf(StartCodeWord(entry->elementary_stream_id));
        if (frameType == kFrameVideo) {
            m_video = *ReadKXVideoDescriptor(*entry->descriptors);
            m_videoClock.date = m_video.date;
        } else if (frameType == kFrameAudio) {
            m_audio = *ReadKXAudioDescriptor(*entry->descriptors);
            m_audioClock.date = m_audio.date;
        }
    }
}

void CKXPSStream::DescribeVideo(FrameInfo& frame)
{
    frame.framesubtype = m_bKeyFrame ? kSubtypeI : kSubtypeP;
    frame.frameseq = m_helper.NextVideoFrameSeq();
    frame.encodetype = m_video.encodeType;
    frame.width = m_video.width;
    frame.height = m_video.height;
    frame.rate = m_video.rate;
    frame.deinterlace = kDeinterlaceUnknown;
    // The date in the map is the key frame's own.
    if (m_bKeyFrame)
        m_videoClock.steps = {};
    m_bKeyFrame = false;
    m_videoClock.Stamp(frame);
    m_helper.FillFrameInfo(frame);
}

void CKXPSStream::Clock::ReadPTS(ByteSpan pes)
{
    // Time is counted at 45 kHz.
    if (const auto header = ReadPESHeader(pes, PESMarkers::Check); header && header->pts)
        pts = *header->pts & ~uint64_t{1};
}

void CKXPSStream::Clock::Stamp(FrameInfo& frame)
{
    if (pts) {
        date = AddMilliseconds(date, steps.StepTo(*pts));
        frame.timestamp = static_cast<uint32_t>(*pts / kPTSTicksPerMs);
    }
    frame.SetDate(date);
}

} // namespace Tovra::Vexil
