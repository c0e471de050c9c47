#include "StreamAnalzyer/MPEG-2/PSFrameAssembler.h"

#include "ESParse/CodecProbe.h"
#include "ESParse/StartCode.h"
#include "StreamAnalzyer/MPEG-2/Pictures.h"
#include "Tools/Log.h"

#include <utility>

namespace Tovra::Vexil {

void CPSFrameAssembler::SetEncodeType(int encodeType)
{
    if (encodeType == m_nEncodeType)
        return;
    if (m_pESParser && HasPicture())
        EndPicture({});
    Reset();
    // JPEG has a header parser, but nothing in its packets says where a picture begins.
    m_pESParser = encodeType != kEncodeJPEG ? CreateESParser(encodeType) : nullptr;
    m_nEncodeType = encodeType;
}

int CPSFrameAssembler::AddPayload(const PESPayloadInfo& payload, const VX_POSRANGE& range)
{
    if (m_pESParser)
        return AddStandardPayload(payload, range);
    if (IsPrivateVideoCodec(m_nEncodeType) && (payload.privateFlags & PESPayloadInfo::kFlagsPresent) != 0)
        return AddPrivatePayload(payload, range);
    return kOk;
}

/// The part of the payload before each picture that begins in it goes to the frame being collected.
int CPSFrameAssembler::AddStandardPayload(const PESPayloadInfo& payload, const VX_POSRANGE& range)
{
    const ByteSpan bytes = payload.data;
    int result = kOk;
    const auto note = [&result](int step) { result = result != kOk ? result : step; };
    size_t taken = 0;
    PictureStart start = FindFirstPicture(bytes);
    while (start.kind != Boundary::None) {
        const PictureStart next =
            start.resume < bytes.size() ? FindPSBoundary(*m_pESParser, bytes, start.resume) : PictureStart{};
        const size_t pos = start.pos > 0 ? static_cast<size_t>(start.pos) : 0;
        if (m_bDiscarding) {
            Reset();
        } else {
            if (pos > taken)
                note(Append(payload, taken, pos, range));
            const size_t end = next.kind != Boundary::None ? static_cast<size_t>(next.pos) : bytes.size();
            note(EndPictureAt(start,
                              start.kind == Boundary::Picture ? PictureBytes(bytes, start.pos, end) : ByteSpan()));
        }
        taken = pos;
        start = next;
    }
    note(Append(payload, taken, bytes.size(), range));
    m_nLastPayloadSize = bytes.size();
    return result;
}

/// A unit that the edge of the packets cuts makes a picture that shows in this payload begin in the one before.
PictureStart CPSFrameAssembler::FindFirstPicture(ByteSpan payload)
{
    // 00 00 00 01, the two header bytes of H.265 and the byte that tells a first slice.
    constexpr size_t kCutUnitSize = 6;
    m_nJointBefore = 0;
    const ByteSpan tail = Collected().last(std::min(kCutUnitSize, m_nLastPacketBytes));
    const bool mayBeCut = !tail.empty() && (tail.back() == 0 || FindStartCode(tail) < tail.size());
    if (!mayBeCut || !SearchesAcrossPackets(m_pESParser->GetEncodeType()))
        return FindPSBoundary(*m_pESParser, payload);
    m_joint.Reset();
    if (m_joint.Append(tail) != kOk || m_joint.Append(payload) != kOk)
        return FindPSBoundary(*m_pESParser, payload);

    m_nJointBefore = tail.size();
    PictureStart start = FindPSBoundary(*m_pESParser, m_joint.Bytes(), 0, {.before = tail.size()});
    start.pos -= static_cast<ptrdiff_t>(tail.size());
    if (start.resume != SIZE_MAX)
        start.resume = std::max(start.resume, tail.size()) - tail.size();
    return start;
}

/// The bytes of the picture that begins at `pos` of the payload and ends at `end`.
ByteSpan CPSFrameAssembler::PictureBytes(ByteSpan payload, ptrdiff_t pos, size_t end) const
{
    if (pos >= 0)
        return payload.subspan(static_cast<size_t>(pos), end - static_cast<size_t>(pos));
    return m_joint.Bytes().subspan(static_cast<size_t>(static_cast<ptrdiff_t>(m_nJointBefore) + pos),
                                   static_cast<size_t>(static_cast<ptrdiff_t>(end) - pos));
}

/// Ends the frame being collected where `start` begins. When that is in the last packet, the next frame begins with
/// the end of that packet.
int CPSFrameAssembler::EndPictureAt(const PictureStart& start, ByteSpan next)
{
    const size_t moved = start.pos < 0 ? static_cast<size_t>(-start.pos) : 0;
    if (!HasPicture(moved))
        return kOk;
    if (moved == 0) {
        EndPicture(next);
        return kOk;
    }
    m_carry.Reset();
    if (const int result = m_carry.Append(Collected().last(moved)); result != kOk)
        return result;
    const VX_POSRANGE range = m_ranges.back();
    const size_t lead = m_nLastPayloadSize - moved;
    if (!EndPicture(next, moved))
        return kOk;

    if (const int result = m_frameBuffer.Append(m_carry.Bytes()); result != kOk) {
        VX_LOG(kLogError, "A video frame cannot be kept and is dropped.\n");
        Reset();
        m_bDiscarding = true;
        return result;
    }
    m_ranges.push_back(range);
    m_nRangeBytes = range.end - range.start + 1;
    m_nLead = lead;
    m_nLastPacketBytes = moved;
    m_nLastPayloadSize = lead + moved;
    return kOk;
}

int CPSFrameAssembler::AddPrivatePayload(const PESPayloadInfo& payload, const VX_POSRANGE& range)
{
    if ((payload.privateFlags & PESPayloadInfo::kContinuesFrame) == 0)
        Reset();
    else if (Collected().empty())
        MarkBroken();

    const int result = Append(payload, 0, payload.data.size(), range);
    if ((payload.privateFlags & PESPayloadInfo::kMoreFollows) == 0 && !Collected().empty()) {
        FrameInfo frame{};
        Deliver(frame);
    }
    return result;
}

int CPSFrameAssembler::Append(const PESPayloadInfo& payload, size_t from, size_t to, const VX_POSRANGE& range)
{
    if (m_bDiscarding)
        return kOk;
    // The packets are counted whole, as the file road reads them whole again.
    const bool newPacket = m_ranges.empty() || m_ranges.back().middle != range.middle;
    if (newPacket)
        m_nRangeBytes += range.end - range.start + 1;
    const bool fits = m_nRangeBytes <= kMaxFrameSize;
    const int result = fits ? Collect(payload.data.subspan(from, to - from)) : kOk;
    if (!fits || result != kOk) {
        VX_LOG(kLogError, "A video frame cannot grow beyond %zu bytes and is dropped.\n", Collected().size());
        Reset();
        m_bDiscarding = true;
        return result;
    }
    if (newPacket) {
        if (m_ranges.empty())
            m_nLead = from;
        m_ranges.push_back(range);
        m_nLastPacketBytes = 0;
    }
    m_nLastPacketBytes += to - from;
    m_bBroken |= payload.broken;
    return kOk;
}

int CPSFrameAssembler::Collect(ByteSpan payload)
{
    if (Collected().empty()) {
        m_borrowed = payload;
        return kOk;
    }
    const int result = CopyBorrowed();
    return result == kOk ? m_frameBuffer.Append(payload) : result;
}

int CPSFrameAssembler::CopyBorrowed()
{
    return m_borrowed.empty() ? kOk : m_frameBuffer.Append(std::exchange(m_borrowed, {}));
}

int CPSFrameAssembler::KeepBorrowed()
{
    const int result = CopyBorrowed();
    if (result != kOk) {
        VX_LOG(kLogError, "A video frame cannot be kept and is dropped.\n");
        Reset();
        m_bDiscarding = true;
    }
    return result;
}

std::optional<int64_t> CPSFrameAssembler::FirstPacketStart() const
{
    return m_ranges.empty() ? std::nullopt : std::optional(m_ranges.front().start);
}

/// Leaves out the last `moved` bytes, which are only headers of the next picture, or a part of its first unit.
bool CPSFrameAssembler::HasPicture(size_t moved)
{
    if (!m_bHasPicture) {
        const ByteSpan bytes = Collected().first(Collected().size() - moved);
        m_bHasPicture = HoldsPicture(*m_pESParser, bytes.subspan(std::min(m_nSearched, bytes.size())));
        m_nSearched = bytes.size() - std::min(bytes.size(), kStartCodeSize);
    }
    return m_bHasPicture;
}

/// `next` begins the following picture, unless that cannot be a second field. The frame leaves out its last `moved`
/// bytes. False when it waits for its second field.
bool CPSFrameAssembler::EndPicture(ByteSpan next, size_t moved)
{
    m_nMoved = moved;
    FrameInfo frame = Describe();
    if (IsSingleField(frame.picstruct)) {
        // A field of the same parity, or a frame picture, begins another frame: the partner of this one is lost.
        const int nextStructure =
            next.empty() ? frame.picstruct : GetPictureStructure(*m_pESParser, next, frame.picstruct);
        if (!m_bHoldsField && nextStructure != frame.picstruct && nextStructure != kPictureFrame) {
            m_bHoldsField = true;
            m_nMoved = 0;
            return false;
        }
        frame.valid = kStatusIncomplete;
        MarkBroken();
    }
    Deliver(frame);
    return true;
}

FrameInfo CPSFrameAssembler::Describe()
{
    const ByteSpan bytes = Body();
    FrameInfo frame{};
    ReadPictureHeaders(*m_pESParser, bytes, frame);
    frame.deinterlace = kDeinterlaceUnknown;
    return frame;
}

void CPSFrameAssembler::Deliver(FrameInfo& frame)
{
    frame.frametype = kFrameVideo;
    frame.encodetype = m_nEncodeType;
    frame.markflag = m_bBroken;
    frame.SetBody(Body());
    m_sink.OnVideoFrame(frame, m_frameBuffer, m_ranges, m_nLead);
    Reset();
}

void CPSFrameAssembler::Flush()
{
    if (!m_pESParser || Collected().empty())
        return;
    FrameInfo frame = Describe();
    Deliver(frame);
}

void CPSFrameAssembler::Reset()
{
    m_frameBuffer.Reset();
    m_borrowed = {};
    m_ranges.clear();
    m_nLead = 0;
    m_nRangeBytes = 0;
    m_nLastPacketBytes = m_nLastPayloadSize = m_nMoved = 0;
    m_nSearched = 0;
    m_bHasPicture = m_bHoldsField = m_bBroken = m_bDiscarding = false;
}

} // namespace Tovra::Vexil
