/*
 * Builds byte streams in the framing of several recorders, together with the tracks a parser
 * should return for them. The clips are cut into pictures, the pictures into units, and small
 * frame builders wrap those; the Content functions join the results and keep the expected packets
 * beside the bytes. Where a layout loses part of a picture, the expectation is rewritten from the
 * same units that were packed. The rows at the end tie a builder to a stream type and to the roads
 * it is run through.
 */
#include "Formats/PackedH264Samples.h"

#include "ESParse/H264ESParser.h"
#include "ESParse/StartCode.h"

namespace Tovra::Vexil::Testing {

std::vector<Bytes> N264Units(const Bytes& accessUnit)
{
    std::vector<Bytes> units;
    for (const ESUnit unit : ESUnits(accessUnit)) {
        // Rebuilding the unit gives it a four-byte start code whatever length it had in the
        // stream.
        Bytes bytes = ByteWriter().BE32(1).U8(unit.code).Append(unit.Payload());
        // A NAL unit cannot end in a zero byte, so zeros here are padding or the head of a longer
        // start code. The loop stops at the 1 of the start code at the latest.
        while (bytes.back() == 0)
            bytes.pop_back();
        if (H264::NalType(unit.code) != H264::kNalSei)
            units.push_back(bytes);
    }
    return units;
}

Bytes WithLengths(const std::vector<Bytes>& units)
{
    ByteWriter out;
    for (const Bytes& unit : units)
        out.LE32(unit.size()).Append(unit);
    return out;
}

Bytes LiyuanFrame(int kind, const Bytes& payload, int byte9, uint32_t word12)
{
    ByteWriter out;
    // The length counts the payload alone, without the 16 bytes of head and the 4 of trailer. The
    // kind lies at offset 11, between byte 9 and the word at offset 12.
    return out.Text("NWJK")
        .LE32(payload.size())
        .U8(0)
        .U8(byte9)
        .U8(0)
        .U8(kind)
        .LE32(word12)
        .Append(payload)
        .Text("nwjk");
}

Bytes StarExFrame(const Bytes& payload, int kind)
{
    // Neither a total length nor a trailer is written, so a frame's end shows only in its unit
    // lengths or in the next frame's marker.
    return ByteWriter().BE32(0xFFFFFFFF).LE32(kind).Append(payload);
}

Bytes CrearoFrame(const Bytes& payload)
{
    // The length covers the whole frame: 4 bytes of mark, 4 of length, 5 of filling and 4 of tail
    // make the 17 added to the payload.
    return ByteWriter().Text("####").BE32(payload.size() + 17).Fill(5, 0xEE).Append(payload).Text("@@@@");
}

namespace {

Bytes KaerBlock(int id, int tick, int kind, const Bytes& rest)
{
    // The length at offset 10 counts the start code and the rest, but not the 12 bytes before
    // them. It can therefore never be below 4 in an intact block.
    return ByteWriter().LE16(id).Fill(6, 0xEE).U8(tick).U8(kind).LE16(rest.size() + 4).BE32(1).Append(rest);
}

} // namespace

std::vector<Bytes> KaerVideoBlocks(int id, int tick, const Bytes& picture)
{
    constexpr size_t kBlockPayload = 500;
    std::vector<Bytes> blocks;
    // Starts at 4 because KaerBlock writes the start code itself, in further blocks too. A picture
    // of 800 bytes gives blocks with 500 and 296 bytes of it, whose length fields say 504 and 300.
    for (size_t pos = 4; pos < picture.size(); pos += kBlockPayload)
        blocks.push_back(KaerBlock(id, tick, blocks.empty() ? 0x01 : 0x81, Slice(picture, pos, kBlockPayload)));
    return blocks;
}

Bytes KaerAudioBlock(int id, int tick, const Bytes& samples)
{
    return KaerBlock(id, tick, 'P', samples);
}

namespace {

// Apart from Kaer's, these frames carry no time.

/// `pack(i, units)` gives the bytes of picture i, whose body is expected to be those units.
template <class Pack>
Content RepackedClip(Pack pack)
{
    Content content{{}, Untimed(ClipTrack(H264Clip(), VX_ENCODE_H264)).Rated(kClipRate), {}};
    ByteWriter out;
    int i = 0;
    for (Packet& picture : content.video.packets) {
        const std::vector<Bytes> units = N264Units(picture.bytes);
        out.Append(pack(i++, units));
        // The units lack SEI and trailing zeros, so the expected picture has to be replaced by
        // what was really packed.
        picture.bytes = Concat(units);
    }
    content.bytes = out;
    return content;
}

/// Liyuan frames carry a number, the first of them this one.
constexpr int kLiyuanNumber = 1000;

/// The pictures take turns through the N264 layouts and the fragment form.
Bytes LiyuanPicture(int i, const std::vector<Bytes>& units)
{
    const auto frame = [i](int kind, const Bytes& payload) {
        return LiyuanFrame(kind, payload, kClipRate, kLiyuanNumber + i);
    };
    ByteWriter out;
    switch (i % 4) {
    case 0:
        // The count and the lengths include the start codes here, as the units are written whole.
        return frame(0x40, out.BE32(0xFFFFFFFF).LE32(units.size()).Append(WithLengths(units)));
    case 1:
        out.BE32(0xFFFFFFFF).LE32(units.size());
        // The start code is left out of unit and length alike. The negation is unsigned, so the
        // filling rounds up to a multiple of four: 30 % 4 is 2, and -30 % 4 is 2 as well, giving
        // 32.
        for (const Bytes& unit : units)
            out.LE32(unit.size() - 4).Append(Slice(unit, 4)).Fill(-unit.size() % 4, 0xEE);
        return frame(0x40, out);
    case 2:
        // The cut falls inside the start code: the first frame holds 00 00 00 and the second
        // begins with 01, so a reader must join payloads before it looks for units.
        for (const Bytes& unit : units)
            out.Append(frame(0x62, Slice(unit, 0, 3))).Append(frame(0x62, Slice(unit, 3)));
        return out;
    default:
        // Only 16 bits hold the length, so a unit must stay below 65536 bytes in this layout.
        for (const Bytes& unit : units)
            out.LE16(unit.size()).Fill(2, 0xEE).Append(unit);
        return frame(0x40, out);
    }
}

Content LiyuanH264()
{
    Content content = RepackedClip(LiyuanPicture);
    content.video.Numbered(kLiyuanNumber);
    return content;
}

Content LiyuanMpeg4()
{
    const std::vector<Packet> pictures = Mpeg4Clip();
    ByteWriter out;
    for (int i = 0; i < kClipFrames; ++i)
        out.Append(LiyuanFrame(0x10, pictures[i].bytes, kClipRate, kLiyuanNumber + i));
    return {out, Untimed(ClipTrack(pictures, VX_ENCODE_MPEG4)).Numbered(kLiyuanNumber).Rated(kClipRate), {}};
}

Content StarEx()
{
    return RepackedClip([](int i, const auto& units) { return StarExFrame(WithLengths(units), i % 10 == 0 ? 3 : 1); });
}

/// A frame carries the tick of its head as it is, in units of 10 ms.
Content Kaer()
{
    constexpr int kTicks = kClipFrameMs / 10;
    Content content{{},
                    Untimed(ClipTrack(H264Clip(), VX_ENCODE_H264)).Rated(kClipRate).Timed(0, kTicks),
                    Track{G711Clip(), VX_ENCODE_G711A}.Timed(0, kTicks).Numbered(1).Sound().Sampled(8000, 1)};
    ByteWriter out;
    out.Text("KAER").PadTo(32, 0xEE);
    for (int i = 0; i < kClipFrames; ++i) {
        // Video takes the even ids and sound the odd ones, so neighbouring frames never share an
        // id. In every fifth picture, 7 stray bytes follow each block.
        for (const Bytes& block : KaerVideoBlocks(2 * i, kTicks * i, content.video.packets[i].bytes))
            out.Append(block).Fill(i % 5 == 0 ? 7 : 0, 0xEE);
        out.Append(KaerAudioBlock(2 * i + 1, kTicks * i, content.audio.packets[i].bytes));
    }
    content.bytes = out;
    return content;
}

Content Crearo()
{
    const Bytes stream = Concat(H264Clip());
    ByteWriter out;
    // The sizes run 100, 700, 902, 317 and so on, so that frames end anywhere in a picture. As
    // 1999 is prime and does not divide 100 or 7, the size never becomes 0, which would stop the
    // loop from advancing.
    for (size_t pos = 0, size = 100; pos < stream.size(); pos += size, size = size * 7 % 1999)
        out.Append(CrearoFrame(Slice(stream, pos, size)));
    return {out, Untimed(ClipTrack(H264Clip(), VX_ENCODE_H264)).Rated(kClipRate), {}};
}

Content Ifv()
{
    // A GUID in memory order: its first three fields are little-endian, its last eight bytes are
    // written as they read. The plain H.264 stream follows at once.
    const Bytes guid = ByteWriter().LE32(0xABD3D211).LE16(0xA9BA).LE16(0x11CF).BE64(0x8EE600C00C205365);
    return {Concat({guid, Concat(H264Clip())}), Untimed(ClipTrack(H264Clip(), VX_ENCODE_H264)).Rated(kClipRate), {}};
}

const SampleRows kRows{
    {"LiyuanH264", VX_STREAM_LIYUAN, kStreamRoad, LiyuanH264},
    {"LiyuanMpeg4", VX_STREAM_LIYUAN, kStreamRoad, LiyuanMpeg4},
    {"StarEx", VX_STREAM_STAR_EX, kStreamRoad, StarEx},
    {"Kaer", VX_STREAM_KAER, kBothRoads, Kaer},
    {"Crearo", VX_STREAM_CREARO, kStreamRoad, Crearo},
    {"IfvStream", VX_STREAM_IFV, kStreamRoad, Ifv},
};

} // namespace
} // namespace Tovra::Vexil::Testing
