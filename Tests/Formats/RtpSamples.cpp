/*
 * Makes RTP packet samples by encoding the test clips with ffmpeg and packetising them with
 * GStreamer or ffmpeg. Each sample joins the packets with the settings for reading them, the path
 * of the encoded source and a format name. GStreamer's output gives the length of each packet,
 * while ffmpeg's does not, so its packets are cut apart by what their headers tell.
 */
#include "Formats/RtpSamples.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil::Testing {
namespace {

/// Sequence numbers that wrap within each sample.
const std::string kNumbering = " ssrc=1 seqnum-offset=65530 timestamp-offset=1000 ";

// `elements` must end with the payloader, because the numbering and the payload type are appended
// as its properties. Numbers start at 65530, so the seventh packet has number 0.
std::vector<Bytes> Packetise(const std::string& source, const std::string& elements, int payloadType)
{
    const Bytes framed =
        ReadFile(MakeFile("gst-launch-1.0 -q filesrc location='" + source + "' ! " + elements + kNumbering +
                              "pt=" + std::to_string(payloadType) + " ! rtpstreampay ! filesink location=\"$OUT\"",
                          "rtp"));
    // RFC 4571: each packet stands behind its 16-bit length.
    std::vector<Bytes> packets;
    // The step runs after the push, so `back()` is the packet just cut. The length does not count
    // its own 2 bytes.
    for (size_t pos = 0; pos < framed.size(); pos += 2 + packets.back().size())
        packets.push_back(Slice(framed, pos + 2, LoadBE16(&framed[pos])));
    return packets;
}

RtpSample Video(const std::string& name, int encodeType, const std::string& encoder, const std::string& elements,
                const std::string& format)
{
    // A Matroska file keeps the frames apart for `matroskademux`. The small MTU below makes the
    // payloader split larger pictures.
    const std::string source = Ffmpeg(kVideoInput + "-g 10 -c:v " + encoder, "mkv");
    return {name, RtpVideoSettings(encodeType),
            Packetise(source, "matroskademux ! " + elements + " mtu=500", kRtpVideoType), source, format};
}

RtpSample Audio(const std::string& name, int encodeType, int sampleRate, const std::string& encoder,
                const std::string& elements, const std::string& format)
{
    const std::string source = Ffmpeg(kAudioInput + "-ar " + std::to_string(sampleRate) + " -c:a " + encoder, "mka");
    return {name, RtpAudioSettings(encodeType, sampleRate),
            Packetise(source, "matroskademux ! " + elements, kRtpAudioType), source, format};
}

/// The packets that ffmpeg's packetiser writes, one after the other, for the audio of `source`.
Bytes FfmpegRtp(const std::string& source, int packetSize, int payloadType)
{
    // The stream is copied, so the packets carry the very frames of `source`. RTCP is left out
    // because the callers could not cut it from the RTP packets, and the session description that
    // ffmpeg prints is thrown away.
    return ReadFile(MakeFile("ffmpeg -v error -nostdin -i '" + source +
                                 "' -c copy -f rtp -rtpflags skip_rtcp -packetsize " + std::to_string(packetSize) +
                                 " -payload_type " + std::to_string(payloadType) + " \"file:$OUT\" > /dev/null",
                             "rtp"));
}

/// ffmpeg puts several access units into a packet. It writes no packet lengths, but the AU headers give them.
RtpSample AggregatedAac()
{
    // The fixed RTP header takes 12 bytes and the length of the AU headers 2. This holds only
    // without contributing sources or a header extension.
    constexpr size_t kAuHeadersPos = 14;
    const std::string source = Ffmpeg(kAudioInput + "-ar 24000 -c:a aac -b:a 16k", "mka");
    const Bytes all = FfmpegRtp(source, 400, kRtpAudioType);
    std::vector<Bytes> packets;
    for (size_t pos = 0; pos < all.size(); pos += packets.back().size()) {
        // The length is in bits, with 16 for each unit: 13 for its size and 3 for its index. Two
        // units of 100 bytes give 32 and twice 0x0320, so the packet has 14 + 4 + 200 = 218 bytes.
        // A unit split over packets would break this, as its header gives the full size.
        const size_t units = LoadBE16(&all[pos + kAuHeadersPos - 2]) / 16;
        size_t size = kAuHeadersPos + 2 * units;
        for (size_t i = 0; i < units; ++i)
            size += LoadBE16(&all[pos + kAuHeadersPos + 2 * i]) >> 3;
        packets.push_back(Slice(all, pos, size));
    }
    return {"AggregatedAac", RtpAudioSettings(VX_ENCODE_AAC, 24000), packets, source, "aac", true};
}

/// ffmpeg cuts MPEG audio frames larger than a packet, and puts as many smaller ones as fit into each (RFC 2250, with
/// the static payload type). Nothing in the packets gives their lengths, so each ends where the next one's fixed header
/// stands: the number after this one's, and the same source.
RtpSample FfmpegMp2(const std::string& name, const std::string& bitrate)
{
    constexpr int kMpegAudioType = 14;
    constexpr size_t kFixedHeaderSize = 12;
    const std::string source = Ffmpeg(kAudioInput + "-ar 32000 -c:a mp2 -b:a " + bitrate, "mka");
    const Bytes all = FfmpegRtp(source, 500, kMpegAudioType);
    // The marker bit is masked out since it may differ between packets. The sum is cast back to 16
    // bits, or the packet after 65535 would never be found. The time stamp is not compared, as
    // pieces of one frame share it and other packets do not.
    const auto startsPacket = [&all](size_t pos, size_t previous) {
        return pos + kFixedHeaderSize <= all.size() && all[pos] == all[previous] &&
               (all[pos + 1] & 0x7F) == kMpegAudioType &&
               LoadBE16(&all[pos + 2]) == static_cast<uint16_t>(LoadBE16(&all[previous + 2]) + 1) &&
               LoadBE32(&all[pos + 8]) == LoadBE32(&all[previous + 8]);
    };
    std::vector<Bytes> packets;
    for (size_t pos = 0, next = 0; pos < all.size(); pos = next) {
        // The search starts behind the packet's own header. The last packet finds no successor and
        // runs to the end of the data.
        for (next = pos + kFixedHeaderSize; next < all.size() && !startsPacket(next, pos);)
            ++next;
        packets.push_back(Slice(all, pos, next - pos));
    }
    VX_RTP_PARAM settings = RtpAudioSettings(VX_ENCODE_MP2, 32000);
    // Replaces the dynamic type set by `RtpAudioSettings`, since these packets carry the static
    // one.
    settings.rtp_audio_payload_type = kMpegAudioType;
    return {name, settings, packets, source, "mp3", true};
}

} // namespace

VX_RTP_PARAM RtpVideoSettings(int encodeType)
{
    // Fields not named here get their defaults, so video settings select no audio. The names must
    // keep the order of the struct's declaration.
    return {.rtp_encode_type = encodeType, .rtp_payload_type = kRtpVideoType};
}

VX_RTP_PARAM RtpAudioSettings(int encodeType, int sampleRate, int channels)
{
    return {.rtp_audio_sample = sampleRate,
            .rtp_audio_channels = channels,
            .rtp_audio_payload_type = kRtpAudioType,
            .rtp_audio_encode_type = encodeType};
}

std::vector<RtpSample> RtpSamples()
{
    // Sends the parameter sets along with each IDR picture and bundles small NAL units into one
    // packet.
    const std::string aggregating = " config-interval=-1 aggregate-mode=zero-latency";
    // The bit rates decide whether frames are split or bundled. MP2 has 1152 samples in a frame,
    // 36 ms at 32000 Hz: 144 bytes at 32k, so several fit, but 432 at 96k and 576 at 128k, more
    // than the limits of 300 and 500. For PCM, an MTU of 332 less the 12-byte header leaves 320
    // bytes, or 20 ms.
    return {
        Video("H264", VX_ENCODE_H264, "libx264", "rtph264pay" + aggregating, "h264"),
        Video("H265", VX_ENCODE_H265, "libx265 -x265-params log-level=none:info=0", "rtph265pay" + aggregating, "hevc"),
        Video("Mpeg2", VX_ENCODE_MPEG2, "mpeg2video -q:v 12", "mpegvideoparse ! rtpmpvpay", "mpegvideo"),
        Audio("Aac", VX_ENCODE_AAC, 16000, "aac -b:a 16k", "rtpmp4gpay", "aac"),
        Audio("FragmentedAac", VX_ENCODE_AAC, 16000, "aac -b:a 64k", "rtpmp4gpay mtu=100", "aac"),
        Audio("Mp2", VX_ENCODE_MP2, 32000, "mp2 -b:a 32k", "rtpmpapay mtu=400", "mp3"),
        Audio("FragmentedMp2", VX_ENCODE_MP2, 32000, "mp2 -b:a 96k", "rtpmpapay mtu=300", "mp3"),
        Audio("G711", VX_ENCODE_G711A, 8000, "pcm_alaw", "rtppcmapay max-ptime=20000000", "alaw -ar 8000"),
        Audio("Pcm", VX_ENCODE_PCM16, 8000, "pcm_s16be", "rtpL16pay mtu=332", "s16le -ar 8000"),
        AggregatedAac(),
        FfmpegMp2("FfmpegFragmentedMp2", "128k"),
        FfmpegMp2("FfmpegAggregatedMp2", "32k"),
    };
}

} // namespace Tovra::Vexil::Testing
