#include "StreamAnalzyer/MPEG-2/KXPSStream.h"

#include "ESParse/StartCode.h"
#include "StreamAnalzyer/MPEG-2/PESParser.h"
#include "Tools/Log.h"

namespace Tovra::Vexil {
namespace {

constexpr int kCodeSize = kPESCodeSize;

/// Calls `visit(code, unit)` for each unit that KXPS uses, with as much of it as the pack holds.
template <class Visit>
void ForEachUnit(ByteSpan pack, Visit visit)
{
    for (size_t pos = FindStartCode(pack); pos + kPESPrefixSize <= pack.size(); pos = FindStartCode(pack, pos)) {
        const ByteSpan rest = pack.subspan(pos);
        const uint32_t code = LoadBE32(rest.data());
        if ((code >= kSystemHeaderCode && code <= kFirstAudioCode) || code == kFirstVideoCode) {
            const size_t length = std::min(DeclaredPESLength(rest), rest.size());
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
    int result = kOk;
    int start = 0;
    while (const auto next = view.Find(start + m_nSearched, kCodeSize, FindPackStart)) {
        if (m_nSearched != 0 && DeliverPack(view, start, *next, sink) != kOk)
            result = kErrOutOfMemory;
        start = *next;
        m_nSearched = kCodeSize;
    }

    // The last bytes may begin a pack header.
    const int searchEnd = std::max(view.GetSize() - (kCodeSize - 1), 0);
    if (m_nSearched != 0 && searchEnd - start > kMaxFrameSize) {
        VX_LOG(kLogError, "A pack of more than %d bytes is dropped.\n", kMaxFrameSize);
        m_nSearched = 0;
    }
    if (m_nSearched != 0)
        m_nSearched = std::max(m_nSearched, searchEnd - start);
    else
        start = searchEnd;
    if (view.Consume(start) == kOk)
        return result;
    OnClear();
    return kErrOutOfMemory;
}

int CKXPSStream::FlushBuffer(CLogicData& view, IFrameCallBack& sink)
{
    const int result = m_nSearched != 0 ? DeliverPack(view, 0, view.GetSize(), sink) : kOk;
    OnClear();
    view.Consume(view.GetSize());
    return result;
}

int CKXPSStream::DeliverPack(CLogicData& view, int start, int end, IFrameCallBack& sink)
{
    const ByteSpan pack = view.GetSpan(start, end - start);
    FrameInfo frame{};
    ParsePack(pack, frame);
    if (const int result = ExtractPesPayload(pack, frame, m_frameCopies); result != kOk)
        return result;
    frame.SetData(pack);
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
        frame.markflag |= unit.size() < DeclaredPESLength(unit);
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
        const int frameType = FrameTypeOf(kStartCodeBase + entry->elementary_stream_id);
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
    // The clock of these recorders ticks at 45 kHz.
    if (const auto read = ReadMarkedPTS(pes))
        pts = *read & ~uint64_t{1};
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
