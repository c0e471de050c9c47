/*
 * Maps the codec codes of a sample description to encode types by linear search in constant
 * tables. Four-character formats go through FindFormat and numeric codes through FindCode, and
 * both answer kEncodeUnknown when no row matches. Audio formats need one more step, as some of
 * them carry a WAVE format tag in their lower half.
 */
#include "FileAnalzyer/MP4/CodecTables.h"

#include "AVTool/SampleFormat.h"
#include "Records/FrameInfo.h"
#include "Tools/ByteOrder.h"

#include <algorithm>
#include <string_view>

namespace Tovra::Vexil {
namespace {

struct FormatRow {
    int encodeType;
    std::string_view formats; ///< Four characters each, with a space between them.
};

struct CodeRow {
    uint16_t code;
    int encodeType;
};

// Case matters: 3IV2 and 3IVD are different codecs, and h263 is listed beside H263. A type may
// fill several rows.
constexpr FormatRow kVideoFormats[] = {
    {kEncodeJPEG, "jpeg mjpa dmb1 mjpb"},
    {kEncodeMPEG4, "mp4v DIVX XVID 3IV2"},
    {kEncodeH263, "h263 s263 H263"},
    {kEncodeH265, "hev1 hvc1"},
    {kEncodeH264, "avc1 ai5p ai5q ai52 ai53 ai55 ai56 ai1p ai1q ai12 ai13 ai15 ai16 AVin aivx rv64"},
    {kEncodeMPEG2, "m2v1 mp2v AVmp mx5n mx5p mx4n mx4p mx3n mx3p"},
    {kEncodeMPEG2, "hdv1 hdv2 hdv3 hdv4 hdv5 hdv6 hdv7 hdv8 hdv9 hdva"},
    {kEncodeMPEG2, "xd51 xd54 xd55 xd59 xd5a xd5b xd5c xd5d xd5e xd5f xdhd xdh2"},
    {kEncodeMPEG2, "xdv1 xdv2 xdv3 xdv4 xdv5 xdv6 xdv7 xdv8 xdv9 xdva xdvb xdvc xdvd xdve xdvf"},
    {kEncodeJPEG2000, "mjp2"},
    {kEncodeMsMPEG4V3, "3IVD"},
};

constexpr FormatRow kAudioFormats[] = {
    {kEncodeAAC, "mp4a"}, {kEncodeAC3, "ac-3 sac3"}, {kEncodeIMA, "ima4"},   {kEncodeAMR, "samr sawb"},
    {kEncodeMP2, ".mp2"}, {kEncodeMP3, ".mp3"},      {kEncodeG711A, "alaw"},
};

// The numbers mean something only within their own table: 0x69 is IMA here but MPEG audio among
// the object types.
constexpr CodeRow kWaveTags[] = {
    {0x0011, kEncodeIMA}, {0x0050, kEncodeMP2}, {0x0055, kEncodeMP3}, {0x0069, kEncodeIMA}, {0x00FF, kEncodeAAC},
    {0x1600, kEncodeAAC}, {0x2000, kEncodeAC3}, {0x4143, kEncodeAAC}, {0x706D, kEncodeAAC}, {0xA106, kEncodeAAC},
};

constexpr CodeRow kVideoObjectTypes[] = {
    {0x20, kEncodeMPEG4}, {0x21, kEncodeH264},  {0x60, kEncodeMPEG2}, {0x61, kEncodeMPEG2}, {0x62, kEncodeMPEG2},
    {0x63, kEncodeMPEG2}, {0x64, kEncodeMPEG2}, {0x65, kEncodeMPEG2}, {0x6C, kEncodeJPEG},  {0x6E, kEncodeJPEG},
};

// The two MPEG audio codes do not settle the layer, so CMP4File replaces kEncodeMpegAudio once it
// has the frame's header.
constexpr CodeRow kAudioObjectTypes[] = {
    {0x66, kEncodeAAC}, {0x67, kEncodeAAC}, {0x68, kEncodeAAC}, {0x69, kEncodeMpegAudio}, {0x6B, kEncodeMpegAudio},
};

int FindFormat(std::span<const FormatRow> table, uint32_t format)
{
    // The first row that lists the format wins, so a format belongs in one row only.
    for (const FormatRow& row : table) {
        if (ListsFourcc(row.formats, format))
            return row.encodeType;
    }
    return kEncodeUnknown;
}

int FindCode(std::span<const CodeRow> table, uint16_t code)
{
    const auto row = std::ranges::find(table, code, &CodeRow::code);
    return row != table.end() ? row->encodeType : kEncodeUnknown;
}

} // namespace

int Mp4VideoFourccToEncodeType(uint32_t format)
{
    return FindFormat(kVideoFormats, format);
}

int Mp4AudioFourccToEncodeType(uint32_t format)
{
    // QuickTime names the codecs of WAVE files by two letters and their format tag.
    const uint32_t letters = format & 0xFFFF0000;
    // The upper half holds the letters and the lower half the tag: 0x6D730055 is "ms" with 0x0055,
    // which gives kEncodeMP3. An unlisted tag is unknown at once, without a look at kAudioFormats.
    if (letters == FourCC("ms\0\0") || letters == FourCC("TS\0\0"))
        return FindCode(kWaveTags, static_cast<uint16_t>(format));
    return FindFormat(kAudioFormats, format);
}

int Mp4VideoObjectTypeToEncodeType(uint8_t objectType)
{
    // The 8-bit code widens to the 16 bits of CodeRow, so it can match only rows up to 0xFF.
    return FindCode(kVideoObjectTypes, objectType);
}

int Mp4AudioObjectTypeToEncodeType(uint8_t objectType)
{
    return FindCode(kAudioObjectTypes, objectType);
}

} // namespace Tovra::Vexil
