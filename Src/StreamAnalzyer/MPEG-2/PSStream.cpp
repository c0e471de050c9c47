/*
 * Turns program stream input into frames that carry the packs they came from. Scan takes packs
 * from the scanner, adds each to the unclaimed range and gives it to the parser, which hands
 * frames back through OnPSFrame. The view and sink are stored for that callback and belong to the
 * running call. Input is consumed only after the parser has left the view.
 */
#include "StreamAnalzyer/MPEG-2/PSStream.h"

#include "ESParse/StartCode.h"

namespace Tovra::Vexil {

int CPSStream::ParseData(CLogicData& view, IFrameCallBack& sink)
{
    m_parser.ReleaseFrames();
    return Scan(view, sink, false);
}

int CPSStream::FlushBuffer(CLogicData& view, IFrameCallBack& sink)
{
    return Scan(view, sink, true);
}

int CPSStream::Scan(CLogicData& view, IFrameCallBack& sink, bool atEnd)
{
    m_pLogicData = &view;
    m_pCallBack = &sink;
    const int64_t base = view.GetBaseOffset();
    while (const auto pack = m_scanner.NextPack(view, atEnd)) {
        // The range is extended before ParsePack, since a frame that comes out of the pack claims
        // it. Packs at 0 to 2048 and 2048 to 4096 without a frame become one range, 0 to 4096.
        if (m_unclaimed)
            m_unclaimed->end = pack->end;
        else
            m_unclaimed = pack;
        view.SetFrameMarks(pack->start - base, pack->start - base);
        m_parser.ParsePack(view, *pack);
    }
    if (atEnd)
        m_parser.Flush();
    // The caller's chunk goes with this call.
    m_parser.LeaveView();

    // Without this limit, a stream that yields no frames would keep its whole input in the view.
    if (m_unclaimed && (atEnd || base + view.GetSize() - m_unclaimed->start > kMaxFrameSize))
        m_unclaimed.reset();
    const int64_t keepFrom = m_unclaimed ? m_unclaimed->start : m_scanner.FirstUnfinished();
    if (const int result = view.Consume(static_cast<int>(keepFrom - base)); result != kOk) {
        OnClear();
        return result;
    }
    return m_parser.TakeResult();
}

void CPSStream::OnPSFrame(FrameInfo& frame, PosRanges, size_t)
{
    if (m_unclaimed)
        frame.SetData(m_unclaimed->Bytes(*m_pLogicData));
    // When one pack yields two frames, the first takes the bytes and the second finds nothing to
    // claim.
    m_unclaimed.reset();
    m_pCallBack->OnFrame(frame, nullptr);
}

bool CPSStream::SetParam(std::string_view name, int64_t value)
{
    if (name == "drop_frames_before_i")
        m_parser.DropFramesBeforeI(value != 0);
    else if (name == "auto_detect_video_encode_type")
        m_parser.Map().IgnoreStandardVideoTypes(value != 0);
    else
        return false;
    return true;
}

void CPSStream::OnClear()
{
    m_scanner = CPSPackScanner();
    m_unclaimed.reset();
    m_parser.Clear();
}

int ExtractPSPayload(ByteSpan bytes, CByteBuffer& out)
{
    if (bytes.size() <= kPESPrefixSize)
        return kErrBadParameter;
    // The bound guarantees that the code and the length prefix can be read. Units that are not
    // extracted leave `payload` empty, so appending it adds nothing.
    for (size_t pos = FindStartCode(bytes); pos + kPESFixedHeaderSize <= bytes.size();
         pos = FindStartCode(bytes, pos)) {
        const ByteSpan unit = bytes.subspan(pos);
        ByteSpan payload;
        switch (LoadBE32(unit.data())) {
        case kSystemHeaderCode:
        case kStreamMapCode:
        case kPaddingStreamCode:
            pos += DeclaredPESLength(unit.first<kPESPrefixSize>());
            break;
        case kPrivateStream1Code:
        case kPrivateStream2Code:
        case kFirstAudioCode:
        case kFirstVideoCode:
            pos += LocatePESPayload(unit, payload);
            break;
        default:
            pos += kStartCodeSize;
        }
        if (const int result = out.Append(payload); result != kOk)
            return result;
    }
    return kOk;
}

} // namespace Tovra::Vexil
