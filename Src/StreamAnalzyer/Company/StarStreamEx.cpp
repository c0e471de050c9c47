/*
 * Splits the stream at heads that carry no length, so a frame is complete only when the next head
 * is found. ParseData extracts the units between two heads into m_buffer, delivers them if they
 * hold a picture, and leaves the last frame waiting in the view. m_nSearched tells the next call
 * that a frame waits at position 0 and how far it has been searched. FlushBuffer delivers that
 * frame if it is whole.
 */
#include "StreamAnalzyer/Company/StarStreamEx.h"

#include "Pipeline/FrameLoss.h"
#include "StreamAnalzyer/Company/N264.h"
#include "Tools/ByteOrder.h"
#include "Tools/Log.h"

namespace Tovra::Vexil {
namespace {

constexpr size_t kHeadSize = 8;
constexpr size_t kLengthSize = 4;
/// The head word and the kind byte.
constexpr int kSignatureSize = CStarStreamEx::kKindPos + 1;

std::optional<int> FindHead(CLogicData& view, int from)
{
    return view.Find(from, kSignatureSize, [](ByteSpan piece) {
        // Every run of four FF bytes covers one of the positions that are sampled.
        for (size_t sample = 3; sample < piece.size(); sample += 4) {
            if (piece[sample] != 0xFF)
                continue;
            // The samples are at 3, 7, 11 and so on. A run of FF at 5 to 8 is hit by sample 7,
            // which tries starts 4 to 7 and finds 5.
            for (size_t i = sample - 3; i <= sample && i + kSignatureSize <= piece.size(); ++i) {
                if (LoadBE32(&piece[i]) == CStarStreamEx::kHeadWord &&
                    CStarStreamEx::IsHeadKind(piece[i + CStarStreamEx::kKindPos]))
                    return i;
            }
        }
        return piece.size();
    });
}

} // namespace

int CStarStreamEx::ParseData(CLogicData& view, IFrameCallBack& sink)
{
    m_blocks.FreeAll();
    bool outOfMemory = false;
    std::optional<int> start = m_nSearched != 0 ? std::optional(0) : std::nullopt;
    int from = m_nSearched;
    while (const auto head = FindHead(view, from)) {
        if (start) {
            // A frame that ends inside a unit (kErrOutOfRange) is still delivered with what there
            // is. Only a lack of memory skips the delivery, and the loop then goes on with the
            // next frame.
            outOfMemory |= ExtractUnits(view.GetSpan(*start, *head - *start)) == kErrOutOfMemory ||
                           DeliverUnits(view, *start, sink) != kOk;
        }
        start = head;
        from = *head + kSignatureSize;
    }
    // The last four bytes may begin a signature of five, so of 100 bytes the search resumes at 96.
    // The maximum keeps it from going back into a head already found.
    from = std::max(from, view.GetSize() - kSignatureSize + 1);

    if (start && from - *start > kMaxFrameSize) {
        VX_LOG_ENDLESS_FRAME();
        start.reset();
    }
    // Consuming up to the waiting head moves it to position 0, where the next call expects it.
    // With no frame waiting, everything searched is consumed.
    const int consumed = view.Consume(start.value_or(from));
    m_nSearched = start ? from - *start : 0;
    return outOfMemory ? kErrOutOfMemory : consumed;
}

int CStarStreamEx::FlushBuffer(CLogicData& view, IFrameCallBack& sink)
{
    if (m_nSearched == 0)
        return kOk;
    const int extracted = ExtractUnits(view.From(0));
    if (extracted == kErrOutOfMemory)
        return extracted;
    // A frame that is cut or has no picture yet stays in the view, with m_nSearched unchanged, so
    // later input can still complete it.
    if (extracted == kErrOutOfRange || !m_h264Parser.HasPicture(m_buffer.Bytes()))
        return kOk;

    m_nSearched = 0;
    const int result = DeliverUnits(view, 0, sink);
    return result == kOk ? view.Consume(view.GetSize()) : result;
}

int CStarStreamEx::ParseN264(ByteSpan data, CByteBuffer& out)
{
    bool cut = false;
    // Starting at 5 puts the zero before the start code at 4 or later, so the four length bytes
    // before it lie inside the data.
    const int result = AppendN264Units(data, kLengthSize + 1, out, [&](size_t pos, int /*nalType*/) -> N264Unit {
        const size_t start = pos - 1;
        const auto length = static_cast<int32_t>(LoadLE32(&data[start - kLengthSize]));
        if (data[start] != 0 || length < 0)
            return {};
        if (length == 0)
            VX_LOG(kLogError, "nalSize is 0, it's impossible!\n");
        if (const auto left = static_cast<int>(data.size() - start); length > left) {
            VX_LOG(kLogWarning, "nalSize(%d) is more than the frame size(%d)!\n", length, left);
            // Noted here and reported after the loop, so the remaining bytes are appended first
            // and a failed append takes precedence.
            cut = true;
        }
        return {start, static_cast<size_t>(length)};
    });
    return result == kOk && cut ? kErrOutOfRange : result;
}

int CStarStreamEx::ExtractUnits(ByteSpan frame)
{
    m_buffer.Reset();
    // The limit matters for a frame shorter than its head, where a subspan from 8 would begin past
    // the end.
    return ParseN264(frame.subspan(std::min(kHeadSize, frame.size())), m_buffer);
}

/// Delivers the extracted units, if they hold a picture, as the frame at `pos`.
int CStarStreamEx::DeliverUnits(CLogicData& view, int pos, IFrameCallBack& sink)
{
    if (!m_h264Parser.HasPicture(m_buffer.Bytes()))
        return kOk;

    FrameInfo frame{};
    frame.framedatalen = m_buffer.GetLength();
    frame.framedata = m_blocks.Adopt(m_buffer);
    if (!frame.framedata)
        return kErrOutOfMemory;
    frame.SetBody(frame.Data());
    frame.frametype = kFrameVideo;
    frame.encodetype = kEncodeH264;
    frame.streamtype = kStreamStarEx;
    m_h264Parser.Parse(frame.Body(), frame);
    frame.deinterlace = kDeinterlaceUnknown;
    frame.frameseq = m_helper.NextVideoFrameSeq();
    m_helper.FillFrameInfo(frame);

    view.SetFrameMarks(pos, pos);
    sink.OnFrame(frame, nullptr);
    return kOk;
}

} // namespace Tovra::Vexil
