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
/// The part of the payload before each picture that begins in it goes to the frame being collected.
int CPSFrameAssembler::AddStandardPayload(const PESPayloadInfo& payload, const VX_POSRANGE& range)
{
    const ByteSpan bytes = payload.data;
    int result = kOk;
    const auto note = [&result](int step) { result = result != kOk ? result : step; };
    size_t taken = 0;
    PictureStart start = FindPSBoundary(*m_pESParser, bytes);
    while (start.kind != Boundary::None) {
        const PictureStart next =
            start.resume < bytes.size() ? FindPSBoundary(*m_pESParser, bytes, start.resume) : PictureStart{};
        if (m_bDiscarding) {
            Reset();
        } else {
            if (start.pos > taken)
                note(Append(payload, taken, start.pos, range));
            if (HasPicture()) {
                const size_t end = next.kind != Boundary::None ? next.pos : bytes.size();
                EndPicture(start.kind == Boundary::Picture ? bytes.subspan(start.pos, end - start.pos) : ByteSpan());
            }
        }
        taken = start.pos;
        start = next;
    }
    note(Append(payload, taken, bytes.size(), range));
    return result;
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
    }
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

bool CPSFrameAssembler::HasPicture()
{
    if (!m_bHasPicture) {
        const ByteSpan bytes = Collected();
        m_bHasPicture = HoldsPicture(*m_pESParser, bytes.subspan(m_nSearched));
        m_nSearched = bytes.size() - std::min(bytes.size(), kStartCodeSize);
    }
    return m_bHasPicture;
}

/// `next` begins the following picture, unless that cannot be a second field.
void CPSFrameAssembler::EndPicture(ByteSpan next)
{
    FrameInfo frame = Describe();
    if (IsSingleField(frame.picstruct)) {
        // A field of the same parity, or a frame picture, begins another frame: the partner of this one is lost.
        const int nextStructure =
            next.empty() ? frame.picstruct : GetPictureStructure(*m_pESParser, next, frame.picstruct);
        if (!m_bHoldsField && nextStructure != frame.picstruct && nextStructure != kPictureFrame) {
            m_bHoldsField = true;
            return;
        }
        frame.valid = kStatusIncomplete;
        MarkBroken();
    }
    Deliver(frame);
}

FrameInfo CPSFrameAssembler::Describe()
{
    const ByteSpan bytes = Collected();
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
    frame.SetBody(Collected());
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
    m_nSearched = 0;
    m_bHasPicture = m_bHoldsField = m_bBroken = m_bDiscarding = false;
}

} // namespace Tovra::Vexil
