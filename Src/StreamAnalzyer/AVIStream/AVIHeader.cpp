/*
 * Reads the header list of an AVI file into an AVIHeader: the video format and frame rate, the
 * audio tracks, and whether an OpenDML index is present. ParseHeaderList steps over the main
 * header and walks the chunks after it, handing each LIST to ReadStreamList, which finds the
 * stream's header and format and passes them to the video or the audio reader. Sizes stored in the
 * file are cut to the bytes at hand, and a list that ends early yields what was read up to there.
 */
#include "StreamAnalzyer/AVIStream/AVIHeader.h"

#include "AVTool/SampleFormat.h"
#include "Tools/ByteReader.h"
#include "Tools/ByteSearch.h"
#include "Tools/Log.h"

#include <algorithm>

namespace Tovra::Vexil {
namespace {

constexpr size_t kIdSize = 4;
constexpr size_t kMainHeaderSize = 56;

// AVISTREAMHEADER
constexpr uint32_t kStreamHeaderSize = 56;
// Byte positions within the stream header: dwScale and dwRate follow the type, handler, flags,
// priority, language and initial-frames fields.
constexpr size_t kScaleOffset = 20;
constexpr size_t kRateOffset = 24;

struct VideoCodec {
    int encodeType;
    std::string_view names; ///< Four characters each, and a space between them.
};

// The lists are searched from the top, and the first that holds the code decides. A shorter name
// is padded with spaces to four characters, as "Y8" is.
constexpr VideoCodec kVideoCodecs[] = {
    {kEncodeMPEG4, "XVID DIVX FMP4 M4S2 N264 DX50 MP4S ZMP4 DIV1 BLZ0 MP4V UMP4 WV1F SEDG RMP4 3IV2 WAWV FFDS FVFW "
                   "DCOD MVXM PM4V SMP4 DXGM VIDM M4T3 GEOX G264 HDX4 DM4V DMK2 DYM4 DIGI EPHV EM4A M4CC SN40 VSPX "
                   "ULDX GEOV SIPP SM4V XVIX DREX QMP4 PLV1 GLV4 GMP4 MNM4 GTM4"},
    {kEncodeH264Dvr, "H264 X264 AVC1 DAVC SMV2 VSSH Q264 V264 GAVC UMSV TSHD INMC"},
    {kEncodeJPEG, "MJPG JPEG MSC2 LJPG DMB1 MJPA JPGL MJLS IJPG ACDV QIVG SLMJ CJPG IJLV MVJP AVI1 AVI2 MTSJ ZJPG "
                  "MMJP"},
    {kEncodeJPEG2000, "MJP2 MJ2C LJ2C LJ2K IPJ2 AVJ2"},
    {kEncodeMsMPEG4V3, "MP43 DIV3 MPG3 DIV5 DIV6 DIV4 DVX3 AP41 COL1 COL0"},
    {kEncodeMsMPEG4V2, "MP42 DIV2"},
    {kEncodeWMV1, "WMV1"},
    {kEncodeWMV2, "WMV2 GXVE"},
    {kEncodeH265, "HEV1 HVC1 H265 HEVC"},
    {kEncodeMPEG2, "MPG2 MPEG"},
    {kEncodeUncompressed, "I420 YUY2 Y422 V422 YUNV UYNV UYNY UYV1 2VU1 2VUY YUVS YUV2 P422 YV12 YV16 YV24 UYVY VYUY "
                          "IYUV Y800 Y8   HDYC YVU9 VDTZ Y411 NV12 NV21 Y41B Y42B YUV9 AUV2 YVYU YUYV I410 I411 I422 "
                          "I440 I444 J420 J422 J440 J444 YUVA I40A I42A RGB2 RV15 RV16 RV24 RV32 RGBA AV32 GREY I09L "
                          "I09B I29L I29B I49L I49B I0AL I0AB I2AL I2AB I4AL I4AB I4FL I4FB"},
    {kEncodeH263, "H263 X263 T263 L263 VX1K ZYGO M263 LSVM I263 U263"},
    {kEncodeH261, "H261"},
    {kEncodeMsMPEG4V1, "MPG4 MP41"},
};

constexpr size_t kNameStride = kIdSize + 1;
// Names stand 5 bytes apart with no space after the last, so a list's length leaves 4 when divided
// by 5: "MP42 DIV2" has 9 characters.
static_assert(std::ranges::all_of(kVideoCodecs,
                                  [](const VideoCodec& codec) { return codec.names.size() % kNameStride == kIdSize; }));

struct AudioCodec {
    uint16_t formatTag;
    int encodeType;
};

// Several tags may share one type, as 0x0007 and 0x6C75 do. The type given for PCM only marks it;
// GetAudioEncodeType picks the real one by sample width.
constexpr AudioCodec kAudioCodecs[] = {
    {0x0001, kEncodePCM16}, {0x0002, kEncodeADPCM}, {0x0006, kEncodeG711A}, {0x0007, kEncodeG711U},
    {0x0014, kEncodeG723},  {0x0038, kEncodeAMR},   {0x0040, kEncodeG721},  {0x0042, kEncodeG723},
    {0x0044, kEncodeG729},  {0x0050, kEncodeMP2},   {0x0055, kEncodeMP3},   {0x0057, kEncodeAMR},
    {0x00FF, kEncodeAAC},   {0x2000, kEncodeAC3},   {0x4201, kEncodeAMR},   {0x6C75, kEncodeG711U},
};

int GetVideoEncodeType(uint32_t compression)
{
    if (compression == 0) // BI_RGB
        return kEncodeUncompressed;
    for (const VideoCodec& codec : kVideoCodecs) {
        if (ListsFourcc(codec.names, compression))
            return codec.encodeType;
    }
    VX_LOG(kLogError, "Unknow compression name.\n");
    return kEncodeUnknown;
}

int GetAudioEncodeType(const WaveFormat& format)
{
    const AudioCodec* codec = std::ranges::find(kAudioCodecs, format.wFormatTag, &AudioCodec::formatTag);
    if (codec == std::end(kAudioCodecs))
        return kEncodeUnknown;
    return codec->encodeType == kEncodePCM16 ? PcmEncodeType(format.wBitsPerSample) : codec->encodeType;
}

ByteSpan AtMost(ByteSpan bytes, uint64_t size)
{
    // The comparison is made in 64 bits, so a stored size of 0xFFFFFFFF over 100 remaining bytes
    // simply gives those 100.
    return bytes.first(std::min<uint64_t>(size, bytes.size()));
}

/// The body of the first chunk of that id, wherever it stands: writers disagree on the size of the one before it.
std::optional<ByteSpan> FindChunk(ByteSpan bytes, uint32_t id)
{
    const size_t pos = FindWord(bytes, id);
    // The whole chunk head must fit before its size field is read. A chunk that ends with its head
    // gives an empty body, not nullopt.
    if (pos + kChunkHeadSize > bytes.size())
        return std::nullopt;
    return AtMost(bytes.subspan(pos + kChunkHeadSize), LoadLE32(&bytes[pos + kChunkSizeOffset]));
}

void ReadVideoStream(ByteSpan streamHeader, ByteSpan format, AVIHeader& header)
{
    // A scale of 0 would divide by zero, so the values already in the header stay. Adding half the
    // scale rounds to the nearest whole rate: 30000 over 1001 gives 30500 / 1001 = 30, where plain
    // division would give 29.
    if (const uint32_t scale = LoadLE32(&streamHeader[kScaleOffset])) {
        header.dwScale = scale;
        header.dwRate = LoadLE32(&streamHeader[kRateOffset]);
        header.frameRate = (scale / 2 + header.dwRate) / scale;
    }
    if (const auto bitmap = ReadBitmapInfo(format)) {
        header.videoFormat = *bitmap;
        header.videoEncodeType = GetVideoEncodeType(bitmap->biCompression);
    }
}

void ReadAudioStream(ByteSpan format, size_t streamNumber, AVIHeader& header)
{
    if (streamNumber >= kMaxAviStreams)
        return;
    AVIAudioFormat track;
    // A stream without a format still gets a track with default values, so it keeps its entry in
    // trackOfStream.
    if (!format.empty()) {
        track.format = ReadWaveFormat(format);
        track.encodeType = GetAudioEncodeType(track.format);
        // PCM has no cbSize.
        CByteReader extension(format);
        // If the format ends before cbSize, the size counts as 0 and ReadAacConfig gets no bytes.
        const uint16_t cbSize = extension.Skip(WaveFormat::kSize) ? extension.GetUInt16() : 0;
        track.aacConfig = ReadAacConfig(AtMost(extension.Rest(), cbSize));
    }
    // Taken before push_back, the count is the index of the new track: with video as stream 0 and
    // audio as stream 1, trackOfStream[1] becomes 0.
    header.trackOfStream[streamNumber] = static_cast<uint8_t>(header.audioTracks.size());
    header.audioTracks.push_back(track);
}

/// False for a list that describes no stream.
bool ReadStreamList(ByteSpan body, size_t streamNumber, AVIHeader& header)
{
    CByteReader list(body);
    uint32_t id = 0;
    uint32_t size = 0;
    // The list's own type is skipped unchecked; a strh chunk right behind it is what marks a
    // stream. The 56 bytes required here cover the fixed offsets read later.
    if (!list.Skip(kIdSize) || !list.ReadBE32(id) || !list.ReadUInt32(size) || id != FourCC("strh") ||
        list.Remaining() < kStreamHeaderSize)
        return false;
    if (size != kStreamHeaderSize)
        VX_LOG(kLogWarning, "strh.dwSize is wrong, %d->%u\n", static_cast<int>(kStreamHeaderSize), size);

    const ByteSpan streamHeader = list.Rest();
    // The search for strf starts after the stored header size, but at most 56 bytes in, since no
    // more are known to be there. A size of 48 starts it at 48.
    const ByteSpan format =
        FindChunk(streamHeader.subspan(std::min(size, kStreamHeaderSize)), FourCC("strf")).value_or(ByteSpan());
    const uint32_t fccType = LoadBE32(streamHeader.data());
    if (fccType == FourCC("vids"))
        ReadVideoStream(streamHeader, format, header);
    else if (fccType == FourCC("auds"))
        ReadAudioStream(format, streamNumber, header);
    // Streams of other types count as well, which keeps the numbers of later streams right.
    return true;
}

} // namespace

AVIHeader ParseHeaderList(ByteSpan list)
{
    AVIHeader header;
    CByteReader chunks(list);
    if (!chunks.Skip(kListHeadSize + kChunkHeadSize + kMainHeaderSize))
        return header;
    // Looks through everything after the main header without moving the reader, so the walk below
    // still starts at the first chunk.
    header.openDml = FindChunk(chunks.Rest(), FourCC("indx")).has_value();

    uint32_t id = 0;
    uint32_t size = 0;
    size_t streams = 0;
    // The first chunk that is neither LIST nor JUNK ends the walk.
    while (chunks.ReadBE32(id) && chunks.ReadUInt32(size) && (id == FourCC("LIST") || id == FourCC("JUNK"))) {
        // Only lists that describe a stream advance the number; an OpenDML "odml" list, which has
        // no strh, does not.
        if (id == FourCC("LIST") && ReadStreamList(AtMost(chunks.Rest(), size), streams, header))
            ++streams;
        if (!chunks.Skip(PaddedChunkSize(size)))
            break;
    }
    return header;
}

} // namespace Tovra::Vexil
