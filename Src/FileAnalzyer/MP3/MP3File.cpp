/*
 * Gives the frame scan of CAudioFile its MPEG audio rules: where the scan begins, what counts as a
 * frame header and when a candidate is believed. The start is byte 0 if two frames in a row fit
 * there, or else the end of the first ID3v2 tag. A single header proves little, so both the start
 * and each confirmed frame depend on what lies behind them.
 */
#include "FileAnalzyer/MP3/MP3File.h"

#include "AVTool/Id3Tag.h"
#include "AVTool/MpegAudio.h"
#include "Tools/ByteSearch.h"
#include "Tools/Log.h"

#include <string_view>

namespace Tovra::Vexil {
namespace {

constexpr std::string_view kId3v1Mark = "TAG";

} // namespace

std::optional<int64_t> CMP3File::FindStart(CFileWindow& window) const
{
    if (BeginsWithFrames(window))
        return 0;
    if (const std::optional<int64_t> tag = FindId3Tag(window))
        return *tag + Id3v2TagLength(window.At(*tag, kId3v2HeaderSize));
    VX_LOG(kLogError, "No ID3V2.3 Found \n");
    return std::nullopt;
}

std::optional<int64_t> CMP3File::FindId3Tag(CFileWindow& window) const
{
    for (int64_t offset = 0; !IsStopped();) {
        const std::string_view text = AsText(window.At(offset, kId3v2HeaderSize));
        if (text.size() <= kId3v2Mark.size())
            break;
        if (const size_t found = text.find(kId3v2Mark); found != text.npos)
            return offset + static_cast<int64_t>(found);
        // Steps back by the mark's length less one, so that a mark split between two views is
        // still found: with a mark of 3 bytes, a view of 10 moves the search by 8. The size check
        // above keeps the step at 2 or more.
        offset += std::ssize(text) - std::ssize(kId3v2Mark) + 1;
    }
    return std::nullopt;
}

/// Files without a tag begin with a frame. One header alone is too weak a sign, so the next has to fit it.
bool CMP3File::BeginsWithFrames(CFileWindow& window) const
{
    const std::optional<MpegAudioHeader> first = ReadMpegAudioHeader(window.At(0, kMpegAudioHeaderSize));
    if (!first || !first->OpensStream())
        return false;
    // A file of one lone frame fails here, and the tag search decides.
    const std::optional<MpegAudioHeader> next =
        ReadMpegAudioHeader(window.At(first->FrameLength(), kMpegAudioHeaderSize));
    return next && first->IsFollowedBy(*next);
}

std::optional<CAudioFile::FrameHead> CMP3File::ReadFrameHead(ByteSpan bytes) const
{
    const std::optional<MpegAudioHeader> header = ReadMpegAudioHeader(bytes);
    if (!header || !header->hasSyncword || header->version == MpegAudioVersion::kReserved)
        return std::nullopt;
    const uint32_t length = header->FrameLength();
    if (length == 0)
        return std::nullopt;
    return FrameHead{length, header->SampleRate(), header->Channels(), header->SamplesPerFrame()};
}

/// Cover art holds a plausible header every few kilobytes, so what follows the frame has to fit too.
bool CMP3File::ConfirmFrame(CFileWindow& window, const FoundFrame& frame) const
{
    const uint32_t length = frame.head.length;
    // The last frame has nothing behind it to compare, so it must end exactly with the file.
    if (frame.offset + length >= m_fileSize)
        return frame.offset + length == m_fileSize;
    const ByteSpan bytes = window.At(frame.offset, length + kMpegAudioHeaderSize);
    if (bytes.size() < length)
        return false;
    const ByteSpan behind = bytes.subspan(length);
    // Length and channels may differ from frame to frame; only the rate and the sample count must
    // match.
    if (const std::optional<FrameHead> next = ReadFrameHead(behind))
        return next->sampleRate == frame.head.sampleRate && next->samples == frame.head.samples;
    return AsText(behind).starts_with(kId3v1Mark);
}

} // namespace Tovra::Vexil
