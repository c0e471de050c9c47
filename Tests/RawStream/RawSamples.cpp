/*
 * Builds raw elementary streams together with the tracks a parser should find in them, and lists
 * them as rows of the sample table. Encoded samples come from ffmpeg: File encodes the clip, and
 * FromEncoder pairs the file's bytes with the packets found in it. The SVAC stream and the MPEG-4
 * stream with audio are put together here from units and frames, so their packet borders are known
 * from the start. RawEncodings hands the ffmpeg variants to tests that want the files themselves.
 */
#include "RawStream/RawSamples.h"

#include "ESParse/SyntaxWriter.h"

namespace Tovra::Vexil::Testing {
namespace {

// With adaptive placement off, B-frames appear whatever the pictures show, so coding order differs
// from display order.
constexpr RawEncoding kX264BFrames{kStreamH264, kEncodeH264, "h264", "-c:v libx264 -bf 2 -b_strategy 0"};
constexpr RawEncoding kX264Slices{kStreamH264, kEncodeH264, "h264", "-c:v libx264 -slices 3 -pix_fmt yuv422p"};
constexpr RawEncoding kX264Interlaced{kStreamH264, kEncodeH264, "h264", "-c:v libx264 -flags +ildct+ilme -top 1"};
// A constant rate under HRD makes x264 pad with filler units, and the lower bound on the quantizer
// keeps the pictures small enough to need them.
constexpr RawEncoding kX264ConstantRate{
    kStreamH264, kEncodeH264, "h264",
    "-c:v libx264 -x264-params nal-hrd=cbr:bitrate=600:vbv-maxrate=600:vbv-bufsize=30:qpmin=30"};
// Repeated headers put the parameter sets in front of each key picture, and info=0 leaves out the
// encoder's own SEI.
constexpr RawEncoding kX265BFrames{
    kStreamH265, kEncodeH265, "hevc",
    "-c:v libx265 -x265-params log-level=none:info=0:repeat-headers=1:bframes=3:b-adapt=0"};
constexpr RawEncoding kX265Slices{
    kStreamH265, kEncodeH265, "hevc",
    "-c:v libx265 -x265-params "
    "log-level=none:info=0:repeat-headers=1:ctu=16:slices=3:scaling-list=default:temporal-layers=1"};
constexpr RawEncoding kMpeg4BFrames{kStreamMPEG4, kEncodeMPEG4, "m4v", "-c:v mpeg4 -q:v 12 -bf 2"};
constexpr RawEncoding kMpeg2BFrames{kStreamMPEG2, kEncodeMPEG2, "mpeg2video", "-c:v mpeg2video -q:v 12 -bf 2"};

// An elementary stream has no times.

template <const RawEncoding& kEncoding>
Content FromEncoder()
{
    std::vector<Packet> packets = VideoPackets(kEncoding.File());
    // For H.265, ffprobe leaves the first byte of a four-byte start code with the picture before it.
    for (size_t i = 1; kEncoding.streamType == kStreamH265 && i < packets.size(); ++i) {
        // An H.265 unit does not end in a zero byte, so a zero here belongs to the next start
        // code: 00 | 00 00 01 becomes | 00 00 00 01.
        if (packets[i - 1].bytes.back() == 0) {
            packets[i - 1].bytes.pop_back();
            packets[i].bytes.insert(packets[i].bytes.begin(), 0);
        }
    }
    return {ReadFile(kEncoding.File()), Untimed(ClipTrack(packets, kEncoding.encodeType)).Rated(kClipRate)};
}

Content Mpeg4WithAudio()
{
    // The bytes start out empty and are joined below from these same tracks, so the stream and
    // what is expected of it cannot drift apart.
    Content content{{},
                    Untimed(ClipTrack(Mpeg4Clip(), kEncodeMPEG4)).Rated(kClipRate),
                    Untimed({G711Clip(), kEncodeG711A}).Sampled(8000, 1)};
    // One audio frame follows each picture, which needs at least kClipFrames packets in both
    // tracks.
    for (int i = 0; i < kClipFrames; ++i)
        content.bytes =
            Concat({content.bytes, content.video.packets[i].bytes, RawAudioFrame(content.audio.packets[i].bytes)});
    return content;
}

// A row takes a plain function without parameters, which is why FromEncoder gets its encoding as a
// template argument.
Sample Row(const char* name, int streamType, Content (*make)(), bool detected = true)
{
    return {.name = name, .streamType = streamType, .roads = kBothRoads, .make = make, .detected = detected};
}

const SampleRows kRows{
    Row("H264_BFrames", kStreamH264, FromEncoder<kX264BFrames>),
    Row("H264_Slices", kStreamH264, FromEncoder<kX264Slices>),
    Row("H264_Interlaced", kStreamH264, FromEncoder<kX264Interlaced>),
    Row("H264_ConstantRate", kStreamH264, FromEncoder<kX264ConstantRate>),
    Row("H265_BFrames", kStreamH265, FromEncoder<kX265BFrames>),
    Row("H265_Slices", kStreamH265, FromEncoder<kX265Slices>),
    Row("MPEG4_BFrames", kStreamMPEG4, FromEncoder<kMpeg4BFrames>),
    Row("MPEG2_BFrames", kStreamMPEG2, FromEncoder<kMpeg2BFrames>),
    Row("MPEG4_WithAudio", kStreamMPEG4, Mpeg4WithAudio, false),
    Row("SVAC", kStreamSVAC, RawSvac),
};

} // namespace

std::string RawEncoding::File() const
{
    // The format serves both as ffmpeg's muxer name and as the second argument of the call. Key
    // pictures are at most ten apart unless the options, which come later, say otherwise.
    return Ffmpeg(kVideoInput + " -g 10 " + options + " -f " + format, format);
}

std::vector<RawEncoding> RawEncodings()
{
    // This list is kept by hand: a new encoding has to be named here as well as in kRows.
    return {kX264BFrames, kX264Slices, kX264Interlaced, kX264ConstantRate,
            kX265BFrames, kX265Slices, kMpeg4BFrames,   kMpeg2BFrames};
}

Content RawSvac()
{
    const Bytes headers =
        Concat({Syntax::SvacSequence{.widthInMbs = 11, .heightInMbs = 9, .timeScale = kClipRate}.Unit(),
                Bytes{0, 0, 0, 1, 0x60, 0x80}});
    std::vector<Packet> packets;
    for (int i = 0; i < kClipFrames; ++i) {
        const int type = i % 10 == 0 ? kSubtypeI : i % 2 == 0 ? kSubtypeB : kSubtypeP;
        // Each picture has two slice units, so a parser must not cut at every slice. The payload
        // grows by a byte per picture, from 200, and 0x55 cannot form a start code.
        const Bytes slices =
            Concat({Syntax::SvacSlice{type}.Unit(), Bytes(200 + i, 0x55), Syntax::SvacSlice{type, 0, 44}.Unit()});
        packets.push_back({type == kSubtypeI ? Concat({headers, slices}) : slices, type});
    }
    return {Concat(packets), Untimed(ClipTrack(packets, kEncodeSVAC)).Rated(kClipRate)};
}

// Writes 00 00 01 F0, the encode type, the rate index and the payload length in little-endian
// order, which makes 8 bytes. The default header size therefore adds no padding, while 16 adds 8
// bytes. The length has 16 bits, so a payload must stay below 65536 bytes.
Bytes RawAudioFrame(const Bytes& payload, int encodeType, int rateIndex, size_t headerSize)
{
    return ByteWriter().BE32(0x1F0).U8(encodeType).U8(rateIndex).LE16(payload.size()).PadTo(headerSize).Append(payload);
}

} // namespace Tovra::Vexil::Testing
