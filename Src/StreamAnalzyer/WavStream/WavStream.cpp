/*
 * Walks a RIFF file as a state machine: past the list head, through the chunks up to "data", then
 * frame by frame through the samples. Scan runs the steps in this order, each going on from the
 * position the one before reached, and consumes the view once at the end. m_state and m_bytesLeft
 * carry an unfinished chunk over to the next call. m_format and m_dataSize outlast OnClear, so
 * that cutting can resume without a header.
 */
#include "StreamAnalzyer/WavStream/WavStream.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {
namespace {

constexpr int kFrameSize = 4096;
/// Sizes of the "data" chunk from a writer that cannot go back to fill it in, or that stopped before it could. The
/// samples then run to the end of the input; so they do when the size claims more than there is.
constexpr uint32_t kEndless = 0xFFFFFFFF;
constexpr uint32_t kUnfinished = 0;

// wFormatTag
constexpr uint16_t kTagPcm = 0x01;
constexpr uint16_t kTagALaw = 0x06;
constexpr uint16_t kTagMuLaw = 0x07;
constexpr uint16_t kTagImaAdpcm = 0x11;

int EncodeType(const WaveFormat& format)
{
    switch (format.wFormatTag) {
    case kTagPcm:
        return PcmEncodeType(format.wBitsPerSample);
    case kTagALaw:
        return kEncodeG711A;
    case kTagMuLaw:
        return kEncodeG711U;
    case kTagImaAdpcm:
        return kEncodeIMA;
    default:
        return kEncodeUnknown;
    }
}

} // namespace

void CWavStream::OnClear()
{
    m_state = State::Start;
    m_bytesLeft = 0;
}

int CWavStream::Scan(CLogicData& view, IFrameCallBack& sink, bool flushing)
{
    int pos = m_state == State::Start ? ReadStart(view) : 0;
    if (m_state == State::Chunks)
        pos = WalkChunks(view, pos);
    if (m_state == State::Samples)
        pos = CutFrames(view, pos, sink, flushing);
    return view.Consume(pos);
}

int CWavStream::ReadStart(CLogicData& view)
{
    const uint8_t* head = view.GetData(0, kListHeadSize);
    if (!head)
        return 0;
    // After a clear, the caller may go on anywhere in the samples or start over.
    if (m_dataSize && (LoadBE32(head) != FourCC("RIFF") || LoadBE32(head + kChunkHeadSize) != FourCC("WAVE"))) {
        // The count starts from the full m_dataSize again, since nothing tells how far into the
        // samples the input goes on.
        BeginSamples();
        return 0;
    }
    m_state = State::Chunks;
    return kListHeadSize;
}

int CWavStream::WalkChunks(CLogicData& view, int pos)
{
    for (;;) {
        // A chunk may be longer than the view: of 1000 bytes with 300 here, 300 are skipped now
        // and 700 stay in m_bytesLeft for the next call.
        const auto skipped = static_cast<int>(std::min<uint64_t>(m_bytesLeft, view.GetSize() - pos));
        pos += skipped;
        m_bytesLeft -= skipped;
        const uint8_t* head = view.GetData(pos, kChunkHeadSize);
        if (!head)
            return pos;

        const uint32_t id = LoadBE32(head);
        const uint32_t size = LoadLE32(head + kChunkSizeOffset);
        const int bodyPos = pos + kChunkHeadSize;
        if (id == FourCC("data")) {
            m_dataSize = size;
            BeginSamples();
            return bodyPos;
        }
        if (id == FourCC("fmt ")) {
            // A body that has not arrived yet leaves pos on the chunk's head, which the next call
            // reads again.
            const auto length = static_cast<int>(std::min<size_t>(size, WaveFormat::kSize));
            if (!view.HasRange(bodyPos, length))
                return pos;
            m_format = ReadWaveFormat(view.GetSpan(bodyPos, length));
        }
        pos = bodyPos;
        m_bytesLeft = PaddedChunkSize(size);
    }
}

void CWavStream::BeginSamples()
{
    m_state = State::Samples;
    m_bytesLeft = *m_dataSize == kEndless || *m_dataSize == kUnfinished ? UINT64_MAX : *m_dataSize;
}

int CWavStream::CutFrames(CLogicData& view, int pos, IFrameCallBack& sink, bool flushing)
{
    // An IMA ADPCM block decodes only as a whole.
    const int frameSize = m_format.wFormatTag == kTagImaAdpcm ? m_format.nBlockAlign : kFrameSize;
    // The last frame may be short: a size of 10000 gives 4096, 4096 and 1808 bytes. A length of 0
    // ends the loop, whether the chunk is used up or nBlockAlign is 0.
    while (const auto length = static_cast<int>(std::min<uint64_t>(frameSize, m_bytesLeft))) {
        const ByteSpan samples = view.GetSpan(pos, flushing ? std::min(length, view.GetSize() - pos) : length);
        if (samples.empty())
            return pos;
        FrameInfo frame = DescribeFrame(samples);
        view.SetFrameMarks(pos, pos);
        pos += static_cast<int>(samples.size());
        m_bytesLeft -= samples.size();
        sink.OnFrame(frame, nullptr);
    }
    // Whatever follows the samples is consumed unread.
    return view.GetSize();
}

FrameInfo CWavStream::DescribeFrame(ByteSpan samples)
{
    FrameInfo frame{};
    frame.frametype = kFrameAudio;
    frame.streamtype = kStreamWAV;
    frame.encodetype = EncodeType(m_format);
    frame.channels = m_format.nChannels;
    frame.samplespersec = static_cast<int>(m_format.nSamplesPerSec);
    // Every width but 8 is reported as 16, so the 4 bits of IMA ADPCM are too.
    frame.bitspersample = m_format.wBitsPerSample == 8 ? 8 : 16;
    frame.frameseq = m_counters.NextAudioFrameSeq();
    frame.SetData(samples);
    frame.SetBody(samples);
    return frame;
}

} // namespace Tovra::Vexil
