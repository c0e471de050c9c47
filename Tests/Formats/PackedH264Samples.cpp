#include "Formats/PackedH264Samples.h"

#include "ESParse/H264ESParser.h"
#include "ESParse/StartCode.h"

namespace Tovra::Vexil::Testing {

std::vector<Bytes> N264Units(const Bytes& accessUnit)
{
    std::vector<Bytes> units;
    for (const ESUnit unit : ESUnits(accessUnit)) {
        Bytes bytes = ByteWriter().BE32(1).U8(unit.code).Append(unit.Payload());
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
    return ByteWriter().BE32(0xFFFFFFFF).LE32(kind).Append(payload);
}

Bytes CrearoFrame(const Bytes& payload)
{
    return ByteWriter().Text("####").BE32(payload.size() + 17).Fill(5, 0xEE).Append(payload).Text("@@@@");
}

namespace {

Bytes KaerBlock(int id, int tick, int kind, const Bytes& rest)
{
    return ByteWriter().LE16(id).Fill(6, 0xEE).U8(tick).U8(kind).LE16(rest.size() + 4).BE32(1).Append(rest);
}

} // namespace

std::vector<Bytes> KaerVideoBlocks(int id, int tick, const Bytes& picture)
{
    constexpr size_t kBlockPayload = 500;
    std::vector<Bytes> blocks;
    for (size_t pos = 4; pos < picture.size(); pos += kBlockPayload)
        blocks.push_back(KaerBlock(id, tick, blocks.empty() ? 0x01 : 0x81, Slice(picture, pos, kBlockPayload)));
    return blocks;
}

Bytes KaerAudioBlock(int id, int tick, const Bytes& samples)
{
    return KaerBlock(id, tick, 'P', samples);
}

namespace {

/// `pack(i, units)` gives the bytes of picture i, whose body is expected to be those units.
template <class Pack>
Content RepackedClip(Pack pack)
{
    Content content{{}, ClipTrack(H264Clip(), VX_ENCODE_H264), {}};
    ByteWriter out;
    int i = 0;
    for (Packet& picture : content.video.packets) {
        const std::vector<Bytes> units = N264Units(picture.bytes);
        out.Append(pack(i++, units));
        picture.bytes = Concat(units);
    }
    content.bytes = out;
    return content;
}

/// The pictures take turns through the N264 layouts and the fragment form.
Bytes LiyuanPicture(int i, const std::vector<Bytes>& units)
{
    ByteWriter out;
    switch (i % 4) {
    case 0:
        return LiyuanFrame(0x40, out.BE32(0xFFFFFFFF).LE32(units.size()).Append(WithLengths(units)));
    case 1:
        out.BE32(0xFFFFFFFF).LE32(units.size());
        for (const Bytes& unit : units)
            out.LE32(unit.size() - 4).Append(Slice(unit, 4)).Fill(-unit.size() % 4, 0xEE);
        return LiyuanFrame(0x40, out);
    case 2:
        for (const Bytes& unit : units)
            out.Append(LiyuanFrame(0x62, Slice(unit, 0, 3))).Append(LiyuanFrame(0x62, Slice(unit, 3)));
        return out;
    default:
        for (const Bytes& unit : units)
            out.LE16(unit.size()).Fill(2, 0xEE).Append(unit);
        return LiyuanFrame(0x40, out);
    }
}

Content LiyuanH264()
{
    return RepackedClip(LiyuanPicture);
}

Content LiyuanMpeg4()
{
    ByteWriter out;
    for (const Packet& picture : Mpeg4Clip())
        out.Append(LiyuanFrame(0x10, picture.bytes));
    return {out, ClipTrack(Mpeg4Clip(), VX_ENCODE_MPEG4), {}};
}

Content StarEx()
{
    return RepackedClip([](int i, const auto& units) { return StarExFrame(WithLengths(units), i % 10 == 0 ? 3 : 1); });
}

Content Kaer()
{
    Content content{{}, ClipTrack(H264Clip(), VX_ENCODE_H264), {G711Clip(), VX_ENCODE_G711A}};
    ByteWriter out;
    out.Text("KAER").PadTo(32, 0xEE);
    for (int i = 0; i < kClipFrames; ++i) {
        for (const Bytes& block : KaerVideoBlocks(2 * i, 4 * i, content.video.packets[i].bytes))
            out.Append(block).Fill(i % 5 == 0 ? 7 : 0, 0xEE);
        out.Append(KaerAudioBlock(2 * i + 1, 4 * i, content.audio.packets[i].bytes));
    }
    content.bytes = out;
    return content;
}

Content Crearo()
{
    const Bytes stream = Concat(H264Clip());
    ByteWriter out;
    for (size_t pos = 0, size = 100; pos < stream.size(); pos += size, size = size * 7 % 1999)
        out.Append(CrearoFrame(Slice(stream, pos, size)));
    return {out, ClipTrack(H264Clip(), VX_ENCODE_H264), {}};
}

Content Ifv()
{
    const Bytes guid = ByteWriter().LE32(0xABD3D211).LE16(0xA9BA).LE16(0x11CF).BE64(0x8EE600C00C205365);
    return {Concat({guid, Concat(H264Clip())}), ClipTrack(H264Clip(), VX_ENCODE_H264), {}};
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
