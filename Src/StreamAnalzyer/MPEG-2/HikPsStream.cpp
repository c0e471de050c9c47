#include "StreamAnalzyer/MPEG-2/HikPsStream.h"

#include "Tools/ByteSearch.h"

namespace Tovra::Vexil {
namespace {

size_t FindHeaderOrPack(ByteSpan bytes)
{
    const size_t pack = FindPackStart(bytes);
    return std::min(pack, FindWord(bytes.first(std::min(pack + kWordSize, bytes.size())), kHikMediaMark));
}

} // namespace

int CHikPsStream::ParseData(CLogicData& view, IFrameCallBack& sink)
{
    if (!m_bHeaderChecked) {
        if (const auto keepFrom = SearchMediaHeader(view))
            return view.Consume(*keepFrom);
        m_bHeaderChecked = true;
    }
    return m_psStream.ParseData(view, sink);
}

int CHikPsStream::FlushBuffer(CLogicData& view, IFrameCallBack& sink)
{
    return m_bHeaderChecked ? m_psStream.FlushBuffer(view, sink) : kOk;
}

std::optional<int> CHikPsStream::SearchMediaHeader(CLogicData& view)
{
    const auto pos = view.Find(0, kWordSize, FindHeaderOrPack);
    if (!pos)
        return std::max(view.GetSize() - (kWordSize - 1), 0);
    if (view.GetBE32(*pos) != kHikMediaMark)
        return std::nullopt;

    const auto media = ReadHikMediaHeader(view.GetSpan(*pos, kHikMediaHeaderSize));
    if (!media)
        return pos;
    m_psStream.SetHIKMediaInfo(*media);
    m_demux.SetMediaHeader(*media);
    return std::nullopt;
}

int CHikPsStream::ParseFrame(const FrameInfo& outer, IFrameCallBack& sink)
{
    const int result = Demultiplex(outer);
    if (auto frame = std::exchange(m_demuxed, std::nullopt))
        sink.OnFrame(*frame, nullptr);
    return result;
}

int CHikPsStream::ParseIndexedFrame(const IndexInfo& index, const FrameInfo& outer, IIndexCallBack& sink)
{
    const int result = Demultiplex(outer);
    if (auto frame = std::exchange(m_demuxed, std::nullopt)) {
        frame->SetData(outer.Data());
        sink.OnIndex(index, *frame, nullptr);
    }
    return result;
}

int CHikPsStream::Demultiplex(const FrameInfo& outer)
{
    if (!outer.framedata)
        return kErrBadParameter;
    m_frameCopies.FreeAll();
    // Bytes that the demultiplexer refuses are damage like any other: they give no frame.
    const int result = m_demux.InputData(CMPEG2PSDemux::Mode::Frame, outer.Data());
    if (m_demuxed && !m_demuxed->framebody) {
        m_demuxed.reset();
        return kErrOutOfMemory;
    }
    return result == kErrOutOfMemory ? result : kOk;
}

void CHikPsStream::OnDemuxFrame(FrameInfo& frame, CByteBuffer& payload)
{
    frame.framedatalen = frame.framebodylen = payload.GetLength();
    frame.framedata = frame.framebody = m_frameCopies.Adopt(payload);
    frame.frameseq = frame.frametype == kFrameAudio ? m_counters.NextAudioFrameSeq() : m_counters.NextVideoFrameSeq();
    m_demuxed = frame;
}

} // namespace Tovra::Vexil
