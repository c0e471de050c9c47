/*
 * Checks the reading of PES headers and payloads from packets that are built whole and then given
 * a wrong length, a missing marker bit or a cut end. The first tests look at single packets, the
 * last one at a pack holding several streams.
 */
#include "Formats/PsSamples.h"
#include "StreamAnalzyer/MPEG-2/PSStream.h"

#include <gtest/gtest.h>

namespace Tovra::Vexil::Testing::Ps {
namespace {

Bytes WithLength(Bytes pes, uint8_t length)
{
    // Only the low byte of the 16-bit length is replaced, so the packet must be shorter than 256
    // bytes for its high byte to be 0.
    pes[5] = length;
    return pes;
}

TEST(PesParser, ReadsAllBitsOfThePtsOrChecksItsMarkers)
{
    Bytes pes = Pes(kVideoId, {1, 2, 3}, {.pts = 0x1FFFFFFFF});
    // Clears the marker bit behind PTS bits 21 to 15. With markers checked, that byte and the next
    // add nothing, so bits 21 to 7 are missing from the expected 0x1FFC0007F.
    pes[11] &= 0xFE;
    uint64_t pts = 0;
    EXPECT_TRUE(CPESParser::GetPTS(pes, pts));
    EXPECT_EQ(pts, 0x1FFFFFFFFU);
    const auto header = ReadPESHeader(pes, PESMarkers::Check);
    ASSERT_TRUE(header);
    // Both lengths count from the start code: 6 + 3 + 5 + 3 is 17 for the packet, 9 + 5 is 14 for
    // its header.
    EXPECT_EQ(std::tuple(header->pts, header->declaredLength, header->headerLength),
              std::tuple(std::optional<uint64_t>(0x1FFC0007F), 17U, 14U));
    EXPECT_EQ(ReadPESHeader(pes, PESMarkers::Ignore)->pts, 0x1FFFFFFFFU);

    const Bytes cut = Slice(WithLength(pes, 1), 0, 12);
    EXPECT_FALSE(CPESParser::GetPTS(cut, pts));
    const auto cutHeader = ReadPESHeader(cut, PESMarkers::Check);
    ASSERT_TRUE(cutHeader);
    EXPECT_EQ(std::tuple(cutHeader->pts, cutHeader->declaredLength, cutHeader->headerLength),
              std::tuple(std::nullopt, 7U, 14U));
    // The byte that gives the header's length is the ninth, so 8 bytes are too few to read one.
    EXPECT_FALSE(ReadPESHeader(Slice(pes, 0, 8), PESMarkers::Ignore));
}

TEST(PesParser, FindsThePayloadOfDamagedPackets)
{
    const Bytes pes = Pes(kVideoId, {7, 8, 9}, {.flags = 1});
    const Bytes next = Pes(kAudioId, {5});
    // The intact packet has a 10-byte header and 3 bytes of payload, hence the step of 13. A
    // length of 200 is corrected by the next start code, while 0 takes everything, 13 + 10 bytes.
    // Without a payload the step is 4, just past the start code.
    const struct {
        const char* name;
        Bytes bytes;
        size_t step;
        Bytes payload;
        bool broken;
    } cases[] = {
        {"sound", Concat({pes, next}), 13, {7, 8, 9}, false},
        {"too long", Concat({WithLength(pes, 200), next}), 13, {7, 8, 9}, true},
        {"unbounded", Concat({WithLength(pes, 0), next}), 23, Concat({{7, 8, 9}, next}), true},
        {"only a header", Slice(pes, 0, 10), 4, {}, true},
        {"less than a header", Slice(pes, 0, 8), 4, {}, false},
    };
    for (const auto& c : cases) {
        PESPayloadInfo payload;
        const size_t step = CPESParser::GetPayloadWithParse(c.bytes, payload);
        EXPECT_EQ(std::tuple(step, Copy(payload.data), payload.broken), std::tuple(c.step, c.payload, c.broken))
            << c.name;
    }
}

TEST(PesParser, ExtractsThePayloadsOfTheFirstStreamsOnly)
{
    const Bytes lookalike = Pes(kVideoId, {6});
    // Stream 0xC1 is a second audio stream and is left out, and the padding stream 0xBE must be
    // skipped with the packet hidden in it. The same lookalike in the private stream is payload
    // and stays unparsed. The length of 99 runs past the end, so that payload is whatever remains.
    const Bytes pack = Concat({PackHeader(), HikMap(), Pes(kVideoId, {1}), Pes(0xC1, {2}), Pes(0xBE, lookalike),
                               Pes(kPrivateId, lookalike), WithLength(Pes(kAudioId, {3, 4}), 99)});
    CByteBuffer out;
    ASSERT_EQ(ExtractPSPayload(pack, out), kOk);
    EXPECT_EQ(Copy(out.Bytes()), Concat({{1}, lookalike, {3, 4}}));
}

} // namespace
} // namespace Tovra::Vexil::Testing::Ps
