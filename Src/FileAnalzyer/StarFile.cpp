#include "FileAnalzyer/StarFile.h"

#include "StreamAnalzyer/Company/JoinedFrame.h"
#include "StreamAnalzyer/Company/N264.h"
#include "StreamAnalzyer/MPEG-2/PSStream.h"

namespace Tovra::Vexil {
namespace {

/// A delivered body is the end of what its packs hold: the demultiplexer passes over packets before its first stream
/// map, and forgets those before a damaged one.
ByteSpan Tail(ByteSpan payload, size_t length)
{
    return payload.last(std::min(length, payload.size()));
}

} // namespace

int CStarFile::OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext)
{
    // After damage the demultiplexer skips the rest of a pack. Such a frame is not whole, and would read back longer.
    if (frame.streamtype == kStreamHikPS) {
        m_walkPayload.Reset();
        const bool extracted = ExtractPSPayload(frame.Data(), m_walkPayload) == kOk;
        if (extracted && !std::ranges::equal(Tail(m_walkPayload.Bytes(), frame.framebodylen), frame.Body()))
            frame.valid = kStatusIncomplete;
    }
    return CFileParseBase::OnFrame(frame, ext);
}

int CStarFile::LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies)
{
    if (frame.streamtype != kStreamHikPS && frame.streamtype != kStreamLiyuan)
        return CIndexedFile::LoadFrame(index, frame, copies);

    if (const int result = ReadFrameData(index, frame, copies); result != kOk)
        return result;
    const ByteSpan bytes = frame.Data();
    const size_t delivered = frame.framebodylen;
    const auto extract = frame.streamtype == kStreamHikPS ? ExtractPSPayload : ExtractN264Nalus;
    const int result = JoinBody(frame, m_payload, copies, [=](CByteBuffer& out) { return extract(bytes, out); });
    if (result == kOk)
        frame.SetBody(Tail(frame.Body(), delivered));
    return result;
}

} // namespace Tovra::Vexil
