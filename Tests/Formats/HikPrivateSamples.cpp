/*
 * Writes the blocks of the Hik private format byte by byte and joins them into a sample clip. A
 * stream is made of media information, then groups: a group header that states how many blocks
 * follow, and the blocks. HikPrivateClip writes such a stream from the same packets that it names
 * as the expected tracks.
 */
#include "Formats/HikPrivateSamples.h"

#include "Formats/KxavSamples.h"

namespace Tovra::Vexil::Testing {

Bytes HikGroupHeader(const HikGroup& group)
{
    ByteWriter out;
    // The block count and the rate are stored with 0x1000 added, so three blocks are written as
    // 0x1003. The header is 48 bytes long, with the packed time in the last four.
    out.LE32(1).LE32(0x1000).LE32(0).LE32(group.kind).LE32(0x1000 + group.blocks).LE32(group.resolution);
    return out.LE32(group.code).LE32(0x1000 + kClipRate).PadTo(44).LE32(group.packedTime);
}

Bytes HikBlock(int kind, const Bytes& data, uint32_t flags)
{
    // The data begins at byte 20, and the length at byte 16 does not count the header.
    return ByteWriter().LE16(kind).PadTo(8).LE32(flags).PadTo(16).LE32(data.size()).Append(data);
}

Bytes HikMediaInfo(int videoStandard, int audioCodec, uint32_t version, uint32_t resolution)
{
    ByteWriter out;
    out.Text("4HKH").PadTo(8).LE32(version).PadTo(18).LE16(videoStandard);
    return out.LE16(0x1001).LE16(16).LE32(16000).LE32(resolution).LE16(audioCodec).PadTo(40);
}

Bytes HikMediaInfoEx(int system, int videoCodec)
{
    ByteWriter out;
    out.Text("IMKH").PadTo(8).LE16(system).LE16(videoCodec);
    // 64000 is the bit rate, 8000 samples of 8 bits each.
    return out.LE16(0x7111).U8(1).U8(8).LE32(8000).LE32(64000).PadTo(40);
}

/// The groups carry a date and a rate but no time; the last media block gives 16 kHz.
Content HikPrivateClip()
{
    Content content{{},
                    Untimed(ClipTrack(H264Clip(), VX_ENCODE_HIK_PRIVATE)).Dated(kKxavTime).Rated(kClipRate),
                    Untimed({G711Clip(), VX_ENCODE_G711A}).Dated(kKxavTime).Sampled(16000, 1)};
    ByteWriter out;
    out.Append(HikMediaInfoEx(1, 1)).Append(HikMediaInfo(0x1001));
    for (int i = 0; i < kClipFrames; ++i) {
        const Packet& picture = content.video.packets[i];
        // The count of three includes the block that is not delivered. The group kind alternates,
        // as pictures and sound are expected from both kinds.
        out.Append(HikGroupHeader(
            {.blocks = 3, .resolution = 0x1002, .kind = i % 2 == 0 ? 0x1000U : 0x1001U, .packedTime = kKxavDate}));
        out.Append(HikBlock(kHikVideoBlock + picture.subtype, picture.bytes));
        // A block of a kind that is not delivered, whose data would pass for an audio block.
        out.Append(HikBlock(0x2001, HikBlock(kHikAudioBlock, Bytes(8, 0x55))));
        out.Append(HikBlock(kHikAudioBlock, content.audio.packets[i].bytes));
    }
    content.bytes = out;
    return content;
}

namespace {

const SampleRows kRows{{"HikPrivate", VX_STREAM_HIK_PRIVATE, kBothRoads, HikPrivateClip}};

} // namespace
} // namespace Tovra::Vexil::Testing
