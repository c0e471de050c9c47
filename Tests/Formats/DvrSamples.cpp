/*
 * Writes the packets of a range of DVR formats and pairs them with the tracks a parser should get
 * out of them. The packet builders place the known fields of a head at their offsets and fill the
 * gaps with kFiller, so PadTo gives the position from the start of the packet. The sample
 * functions wrap each picture of a clip with a builder, often add packets that must yield no
 * frame, and state the time, number, rate and size that the head imposes on the track. The table
 * at the end names each sample and the roads it is run on.
 */
#include "Formats/DvrSamples.h"

#include "ESParse/StartCode.h"
#include "Support/Samples.h"

#include <ctime>

namespace Tovra::Vexil::Testing::Dvr {

// The head is 16 bytes, and the length at offset 4 counts the body alone.
Bytes DvrPacket(const Bytes& body, uint32_t word)
{
    return ByteWriter().BE32(word).LE32(body.size()).PadTo(16, kFiller).Append(body);
}

// The code depends on whether the body's length is odd. The head has 44 bytes, and the stated
// length counts from offset 12: a body of 101 bytes gets 0x10B and 101 + 32 = 133.
Bytes HuangHePacket(const Bytes& body, int rate)
{
    ByteWriter out;
    out.BE32(body.size() % 2 ? 0x10B : 0x10E).LE32(body.size() + 32).PadTo(12, kFiller).LE32(0x06070809);
    out.PadTo(22, kFiller).LE16(kHeadWidth).LE16(kHeadHeight).PadTo(28, kFiller).LE16(rate);
    return out.PadTo(36, kFiller).LE32(kHeadTimestamp).LE32(0x0A0B0C0D).Append(body);
}

// The stated size includes the 8 bytes between the size field and the body, which hold the time
// stamp, two bytes of filler and the rate.
Bytes LvffPacket(const Bytes& body, int rate)
{
    return ByteWriter()
        .Text("00dc")
        .LE32(body.size() + 8)
        .LE32(kHeadTimestamp)
        .PadTo(14, kFiller)
        .LE16(rate)
        .Append(body);
}

// The kind is the byte at offset 15, and the body starts at 32.
Bytes SanliPacket(const Bytes& body, int kind)
{
    return ByteWriter().BE32(0x000D5354).LE32(body.size()).PadTo(15, kFiller).U8(kind).PadTo(32, kFiller).Append(body);
}

// Two words of 1 open the head; the length is at 16, the kind at 21 and the body at 24.
Bytes Pu8000Packet(const Bytes& body, int kind)
{
    ByteWriter out;
    return out.LE32(1)
        .LE32(1)
        .PadTo(16, kFiller)
        .LE32(body.size())
        .U8(kFiller)
        .U8(kind)
        .PadTo(24, kFiller)
        .Append(body);
}

// The rate and the sample rate stand only here, not in the packets, so what the sample expects of
// both tracks depends on these 19 bytes coming first.
Bytes HengYiFileHeader()
{
    return ByteWriter().BE32(0x1C6).PadTo(10, kFiller).LE16(kHeadRate).LE16(kHeadSampleRate).PadTo(19, kFiller);
}

// The length at offset 14 includes the 4 bytes of head that follow it.
Bytes HengYiPacket(const Bytes& body, int kind)
{
    return ByteWriter().BE32(0x1C7).U8(kind).PadTo(14, kFiller).LE32(body.size() + 4).PadTo(22, kFiller).Append(body);
}

// The extension adds 60 bytes between the head of 28 and the body, but the length at offset 20
// still counts the body alone. A reader has to notice the extension and step over it.
Bytes LangChiVideo(const Bytes& body, bool extended)
{
    ByteWriter out;
    out.BE32(0x1B3).LE32(kHeadTimestamp).PadTo(20, kFiller).LE32(body.size()).PadTo(28, kFiller);
    if (extended) {
        out.Text("LAUNCHDIGITAL").PadTo(48, kFiller).Text("H264");
        out.PadTo(56, kFiller).LE16(kHeadWidth).LE16(kHeadHeight).PadTo(88, kFiller);
    }
    return out.Append(body);
}

// Opens with the same code and time as a video packet. The difference is the 16 at offset 12, and
// the length, which stands at 24 and not at 20; the body starts at 28.
Bytes LangChiAudio(const Bytes& body)
{
    ByteWriter out;
    out.BE32(0x1B3).LE32(kHeadTimestamp).PadTo(12, kFiller).LE32(16);
    return out.PadTo(24, kFiller).LE32(body.size()).Append(body);
}

// The number, the time stamp and the length follow one another from offset 12, and the body starts
// at 32.
Bytes TdwyVideo(const Bytes& body)
{
    ByteWriter out;
    out.BE32(2).PadTo(12, kFiller).LE32(kHeadNumber).LE32(kHeadTimestamp).LE32(body.size());
    return out.PadTo(32, kFiller).Append(body);
}

// The head is a bare code word without a length, a time or a number.
Bytes TdwyAudio(const Bytes& body)
{
    return ByteWriter().BE32(0x0001A000).Append(body);
}

// A packet of 48 bytes that states no length.
Bytes TdwyOther()
{
    return ByteWriter().BE32(0x00011600).PadTo(48, kFiller);
}

// Only the top bit of the byte at 12 tells the last piece: 0x7F sets every other bit, so a test
// for nonzero would fail. The length has 16 bits, which limits a body to 65535 bytes.
Bytes H3cPacket(const Bytes& body, int kind, bool last)
{
    ByteWriter out;
    out.BE32(0x57130000).PadTo(12, kFiller).U8(last ? 0x80 : 0x7F).PadTo(17, kFiller).U8(kind).LE16(body.size());
    return out.PadTo(24, kFiller).Append(body);
}

// The numbers are big-endian here. The kind and the ticks are the bytes at 14 and 15, followed by
// the clock, the length and, at 24, the body.
Bytes DaliH264Packet(const Bytes& body, int kind)
{
    ByteWriter out;
    return out.BE32(0x55AAAA55)
        .PadTo(14, kFiller)
        .U8(kind)
        .U8(kDaliTicks)
        .BE32(kDaliClock)
        .BE32(body.size())
        .Append(body);
}

// This head is 8 bytes shorter than that of the H.264 form: the kind is at 13, the length has only
// 16 bits, and there is neither a clock nor ticks.
Bytes DaliMpeg4Packet(const Bytes& body, int kind)
{
    return ByteWriter().BE32(0x55AAAA55).PadTo(13, kFiller).U8(kind).BE16(body.size()).Append(body);
}

// The head is 168 bytes for a key picture and 64 for others, and no length is stated, so the
// picture reaches to the next tag or the end.
Bytes MdvrxPacket(const Packet& picture, std::string_view codec)
{
    const bool key = picture.subtype == VX_SUBTYPE_I;
    return ByteWriter().Text(key ? "00dc" : "01dc").Text(codec).PadTo(key ? 168 : 64, kFiller).Append(picture.bytes);
}

// The length is a single byte, so it can state bodies of up to 255 bytes.
Bytes ZwsjPacket(const Bytes& body)
{
    return ByteWriter().Text("JVS").U8(body.size()).PadTo(8, kFiller).Append(body);
}

Bytes DongYangUnit(const Bytes& unit)
{
    return ByteWriter().LE16(unit.size()).U8(1).U8(0).Append(unit);
}

Bytes DongYangUnits(const Bytes& picture)
{
    ByteWriter out;
    for (size_t start = 0, end = 0; start < picture.size(); start = end) {
        // The search starts behind the unit's own start code, as it would otherwise find that one
        // again and never advance.
        end = FindStartCode(picture, start + kStartCodeSize);
        // A zero before the start code found belongs to a four-byte code of the next unit. If that
        // code takes bytes 10 to 13, the search gives 11 and the unit must end at 10.
        if (end < picture.size() && picture[end - 1] == 0)
            --end;
        out.Append(DongYangUnit(Slice(picture, start, end - start)));
    }
    return out;
}

// The length at offset 64 has 8 bytes and leaves out the 4 bytes of trailer that close the packet.
Bytes XgztPacket(const Bytes& body, uint32_t kind, uint32_t trailer)
{
    ByteWriter out;
    out.Text("AAAAAAAA").PadTo(24, kFiller).LE32(kind).PadTo(64, kFiller);
    return out.LE64(body.size()).Append(body).LE32(trailer);
}

namespace {

// Unless its head says otherwise, a frame has no time, and a number of its kind.

Track H264(int encodeType = VX_ENCODE_H264_DVR)
{
    return Untimed(ClipTrack(H264Clip(), encodeType)).Rated(kClipRate);
}

Track H264OfHeadSize()
{
    return Untimed({H264Clip(), VX_ENCODE_H264_DVR, kHeadWidth, kHeadHeight}).Rated(kClipRate);
}

Track Mpeg4()
{
    return Untimed(ClipTrack(Mpeg4Clip(), VX_ENCODE_MPEG4)).Rated(kClipRate);
}

TimeInfo LocalDate(time_t clock)
{
    // The result depends on the time zone of the process, so the expected date is worked out at
    // run time. tm counts years from 1900 and months from 0.
    std::tm parts{};
    localtime_r(&clock, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, 0};
}

/// `header`, then what `wrap` makes of each picture.
Content Video(Bytes header, Track video, Bytes (*wrap)(const Packet& picture))
{
    // Since `wrap` is a plain function pointer, the lambdas given to it cannot capture anything.
    ByteWriter out;
    out.Append(header);
    for (const Packet& picture : video.packets)
        out.Append(wrap(picture));
    return {out, video, {}};
}

/// The same with a piece of audio for each picture.
Content VideoAndAudio(Bytes header, Track video, int audioType,
                      Bytes (*wrap)(const Packet& picture, const Bytes& sound))
{
    // The pieces of sound are taken by the picture's index, so the audio clip needs at least as
    // many packets as the video. Any beyond that would be expected but not written.
    const Track audio = Untimed({G711Clip(), audioType});
    ByteWriter out;
    out.Append(header);
    for (size_t i = 0; i < video.packets.size(); ++i)
        out.Append(wrap(video.packets[i], audio.packets[i].bytes));
    return {out, video, audio};
}

Content DvrSample()
{
    // Key pictures have a code word of their own. The sound after them is in no expected track, so
    // it must be passed over.
    return Video({}, H264(), [](const Packet& picture) {
        if (picture.subtype == VX_SUBTYPE_I)
            return Concat({DvrPacket(picture.bytes, 0x90000902), DvrPacket(Text("sound"), 0x11000902)});
        return DvrPacket(picture.bytes);
    });
}

Content HuangHeSample()
{
    // All heads carry the same time stamp, hence the step of 0.
    return Video({}, H264OfHeadSize().Timed(kHeadTimestamp, 0).Rated(kHeadRate),
                 [](const Packet& picture) { return HuangHePacket(picture.bytes); });
}

Content LvffSample()
{
    return Video(Text("LVFF....lvf "), Mpeg4().Timed(kHeadTimestamp, 0).Rated(kHeadRate),
                 [](const Packet& picture) { return LvffPacket(picture.bytes); });
}

Content SanliSample()
{
    return Video({}, H264(), [](const Packet& picture) {
        return Concat({SanliPacket(picture.bytes), SanliPacket(Text("other"), 2)});
    });
}

/// A piece of sound is only of its kind.
Content Pu8000Sample()
{
    // The kinds 8 and 23 are both used for pictures that are not key pictures. The closing words 1
    // and 7 begin like a head but lack its second 1, so they must not be taken for one.
    Content content = VideoAndAudio({}, H264(), VX_ENCODE_UNKNOWN, [](const Packet& picture, const Bytes& sound) {
        const int kind = picture.subtype == VX_SUBTYPE_I ? 5 : picture.bytes.size() % 2 ? 8 : 23;
        return Concat({Pu8000Packet(sound, 0), Pu8000Packet(picture.bytes, kind), ByteWriter().LE32(1).LE32(7)});
    });
    content.audio.Numbered(0, 0);
    return content;
}

Content HengYiSample()
{
    Content content = VideoAndAudio(
        HengYiFileHeader(), H264().Rated(kHeadRate), VX_ENCODE_UNKNOWN, [](const Packet& picture, const Bytes& sound) {
            return Concat({HengYiPacket(picture.bytes, picture.subtype == VX_SUBTYPE_I ? 1 : 2),
                           HengYiPacket(Text("other"), 3), HengYiPacket(sound, 8)});
        });
    content.audio.Sampled(kHeadSampleRate, 1);
    return content;
}

/// The sound has a time and a number, and no parameters.
Content LangChiSample()
{
    // Only key pictures have the extended head with the size in it, yet the whole track is
    // expected to have that size.
    Content content = VideoAndAudio(
        {}, H264OfHeadSize().Timed(kHeadTimestamp, 0), VX_ENCODE_UNKNOWN,
        [](const Packet& picture, const Bytes& sound) {
            return Concat({LangChiVideo(picture.bytes, picture.subtype == VX_SUBTYPE_I), LangChiAudio(sound)});
        });
    content.audio.Timed(kHeadTimestamp, 0);
    return content;
}

/// Every head has the same number; the sound has none.
Content TdwySample(Track video)
{
    // The head is the same for H.264 and H.265, so the codec has to be told from the pictures
    // themselves.
    Content content =
        VideoAndAudio({}, Untimed(video).Timed(kHeadTimestamp, 0).Numbered(kHeadNumber, 0).Rated(kClipRate),
                      VX_ENCODE_G711A, [](const Packet& picture, const Bytes& sound) {
                          return Concat({TdwyVideo(picture.bytes), TdwyOther(), TdwyAudio(sound)});
                      });
    content.audio.Numbered(0, 0).Sampled(8000, 1);
    return content;
}

Content H3cSample()
{
    // Each picture is cut at bytes 2 and 11, the first cut falling inside its start code. Sound
    // and another kind come in between with the last bit set, so pieces must be joined by kind,
    // and the end of one kind must not end the picture.
    Content content = VideoAndAudio({}, H264(), VX_ENCODE_UNKNOWN, [](const Packet& picture, const Bytes& sound) {
        return Concat({H3cPacket(Slice(picture.bytes, 0, 2), 6), H3cPacket(sound, 0, true),
                       H3cPacket(Slice(picture.bytes, 2, 9), 6), H3cPacket(Text("other"), 3, true),
                       H3cPacket(Slice(picture.bytes, 11), 6, true)});
    });
    content.audio.Sampled(8000, 1);
    return content;
}

/// Ticks of 10 ms, and the clock in local time.
Content DaliH264Sample()
{
    // The text comes before every key picture, so it must also be passed over in the middle of the
    // data.
    return Video({}, H264().Timed(kDaliTicks * 10, 0).Dated(LocalDate(kDaliClock)), [](const Packet& picture) {
        return Concat({Text(picture.subtype == VX_SUBTYPE_I ? "DALI264" : ""), DaliH264Packet(picture.bytes)});
    });
}

Content DaliMpeg4Sample()
{
    return Video(Text("DALIMP4"), Mpeg4(), [](const Packet& picture) {
        return Concat({DaliMpeg4Packet(Text("other"), 2), DaliMpeg4Packet(picture.bytes)});
    });
}

Content MdvrxSample()
{
    // The tag of the sound is what ends a key picture here; its bytes must not be added to the
    // picture.
    return Video(Text("MDVRX"), H264(), [](const Packet& picture) {
        return Concat({MdvrxPacket(picture), Text(picture.subtype == VX_SUBTYPE_I ? "03wb sound" : "")});
    });
}

Content ZwsjSample()
{
    return Video({}, H264(), [](const Packet& picture) {
        return Concat({ZwsjPacket(Text("..SKIP..")), ZwsjPacket(picture.bytes)});
    });
}

Content DongYangSample()
{
    // Each unit has a packet to itself, but the expected frames are whole pictures, so the units
    // must be put together again.
    return Video({}, H264(VX_ENCODE_H264), [](const Packet& picture) { return DongYangUnits(picture.bytes); });
}

Content XgztSample()
{
    // The packet between the two pieces has the head's own marker as its body. A reader that
    // searches for the marker and ignores the length would find a false head there.
    return Video({}, H264(VX_ENCODE_H264), [](const Packet& picture) {
        return Concat({XgztPacket(Slice(picture.bytes, 0, 8)), XgztPacket(Text("AAAAAAAA"), 1, 0),
                       XgztPacket(Slice(picture.bytes, 8))});
    });
}

// TdwySample takes the track as an argument, so its two rows wrap it in lambdas without
// parameters.
const SampleRows kRows{
    {"Dvr", VX_STREAM_DVR, kBothRoads, DvrSample},
    {"DvrHuangHe", VX_STREAM_HUANGHE, kBothRoads, HuangHeSample},
    {"DvrLvff", VX_STREAM_LVFF, kBothRoads, LvffSample},
    {"DvrSanli", VX_STREAM_SANLI, kBothRoads, SanliSample},
    {"DvrPu8000", VX_STREAM_PU8000, kBothRoads, Pu8000Sample},
    {"DvrHengYi", VX_STREAM_HENGYI, kBothRoads, HengYiSample, false},
    {"DvrLangChi", VX_STREAM_LANGCHI, kBothRoads, LangChiSample},
    {"DvrTdwyH264", VX_STREAM_TDWY, kBothRoads, [] { return TdwySample(H264()); }},
    {"DvrTdwyH265", VX_STREAM_TDWY, kBothRoads, [] { return TdwySample(ClipTrack(H265Clip(), VX_ENCODE_H265)); }},
    {"DvrH3c", VX_STREAM_H3C, kStreamRoad, H3cSample},
    {"DvrDaliH264", VX_STREAM_DALI, kBothRoads, DaliH264Sample},
    {"DvrDaliMpeg4", VX_STREAM_DALI, kBothRoads, DaliMpeg4Sample},
    {"DvrMdvrx", VX_STREAM_MDVRX, kBothRoads, MdvrxSample},
    {"DvrZwsj", VX_STREAM_ZWSJ, kBothRoads, ZwsjSample},
    {"DvrDongYang", VX_STREAM_DONGYANG, kStreamRoad, DongYangSample, false},
    {"DvrXgzt", VX_STREAM_XGZT, kStreamRoad, XgztSample},
};

} // namespace
} // namespace Tovra::Vexil::Testing::Dvr
