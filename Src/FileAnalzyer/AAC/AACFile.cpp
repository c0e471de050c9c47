#include "FileAnalzyer/AAC/AACFile.h"

#include "AVTool/Adts.h"
#include "AVTool/Id3Tag.h"
#include "Tools/ByteOrder.h"
#include "Tools/ByteSearch.h"
#include "Tools/Log.h"

namespace Tovra::Vexil {
namespace {

/// private_bit, original_copy, home and the two copyright bits in the header's first word. Asking for zeros there makes
/// a false sync rarer.
constexpr uint32_t kFlagBits = 0x0000023C;

} // namespace

std::optional<int64_t> CAACFile::FindStart(CFileWindow& window) const
{
    // HLS segments carry their time stamp in a tag, whose bytes may pass for a header.
    const ByteSpan head = window.At(0, kId3v2HeaderSize);
    const int64_t from = AsText(head).starts_with(kId3v2Mark) ? Id3v2TagLength(head) : 0;
    if (const std::optional<FoundFrame> first = FindFrame(window, from))
        return first->offset;
    VX_LOG(kLogError, "No AAC Found \n");
    return std::nullopt;
}

std::optional<CAudioFile::FrameHead> CAACFile::ReadFrameHead(ByteSpan bytes) const
{
    const std::optional<AdtsHeader> header = ReadAdtsHeader(bytes);
    if (!header || !header->hasSyncword || header->layer != 0 || (LoadBE32(bytes.data()) & kFlagBits) != 0)
        return std::nullopt;
    const int sampleRate = header->config.SampleRate();
    if (sampleRate == 0 || header->frameLength < kAdtsHeaderSize)
        return std::nullopt;
    return FrameHead{header->frameLength, sampleRate, header->config.channelConfiguration,
                     kAacSamplesPerBlock * header->rawDataBlocks};
}

} // namespace Tovra::Vexil
