/*
 * Measures and describes one audio frame from fixed places in its head. The caller picks the short
 * or the long form by the header size it passes.
 */
#include "AVTool/KxAudio.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

namespace {

constexpr size_t kEncodeTypeOffset = 4;
constexpr size_t kRateIndexOffset = 5;
constexpr size_t kLengthOffset = 6;

} // namespace

uint32_t KxAudioFrameLength(ByteSpan header, uint32_t headerSize)
{
    // The length field leaves the header out: 160 gives 168 with the short header and 176 with the
    // long one.
    return headerSize + LoadLE16(&header[kLengthOffset]);
}

void DescribeKxAudioFrame(ByteSpan bytes, uint32_t headerSize, FrameInfo& frame)
{
    frame.frametype = kFrameAudio;
    frame.encodetype = bytes[kEncodeTypeOffset];
    frame.samplespersec = SampleRateFromIndex(bytes[kRateIndexOffset]);
    frame.bitspersample = KxAudioBitsPerSample(frame.encodetype);
    frame.channels = 1;
    frame.SetData(bytes);
    frame.SetBody(bytes.subspan(headerSize));
}

} // namespace Tovra::Vexil
