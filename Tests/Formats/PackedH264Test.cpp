/*
 * Checks how packed H.264 is taken apart, first by calling the N264 extractors directly and then
 * by sending whole streams through the parsers. The samples come from the shared frame builders
 * and are damaged by overwriting a length or slicing off bytes. An intact frame usually follows
 * the damage, to show that the parser finds its way back. Feeding in small chunks, flushing and
 * reading by index check that the result does not depend on how the bytes arrive.
 */
#include "Formats/PackedH264Samples.h"
#include "StreamAnalzyer/Company/N264.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace Tovra::Vexil::Testing {
namespace {

/// `size` bytes: 00 00 00 01, a NAL header and the first byte of a slice header.
Bytes Unit(int nalHeader, int firstByte, size_t size)
{
    // The filling is neither 0 nor 1, so it can neither form a start code nor be stripped as
    // trailing zeros.
    return ByteWriter().BE32(1).U8(nalHeader).U8(firstByte).PadTo(size, 0x77);
}

Bytes Extracted(const CByteBuffer& buffer)
{
    return ByteWriter().Append(buffer.Bytes());
}

// The slice header opens with first_mb_in_slice in Exp-Golomb code. 0x9A starts with bit 1, which
// is macroblock 0 and so a new picture; 0x40 starts with 010, which is macroblock 1 and continues
// the picture.
const Bytes kSlice = Unit(0x41, 0x9A, 30);
const Bytes kFurtherSlice = Unit(0x41, 0x40, 20);

TEST(N264, RuvuUnitsTakeTheirLengthsByType)
{
    const Bytes sps = Unit(0x67, 0x42, 16);
    const Bytes pps = Unit(0x68, 0xCE, 9);
    // The SPS has no length and is followed by five stray bytes, and the SEI is dropped. A
    // three-byte start code comes out with four bytes. A PPS of length 0 is lost, while a slice
    // claiming 5000 bytes gets what is there. A slice without a length yields nothing, yet the
    // call still succeeds.
    const std::pair<Bytes, Bytes> cases[] = {
        {ByteWriter().Append(sps).Fill(5, 0xEE).Append(WithLengths({pps, Unit(6, 5, 12), kSlice})),
         Concat({sps, pps, kSlice})},
        {WithLengths({kSlice, Slice(kFurtherSlice, 1)}), Concat({kSlice, kFurtherSlice})},
        {ByteWriter().LE32(0).Append(pps).LE32(5000).Append(kSlice), kSlice},
        {kSlice, {}},
    };
    for (const auto& [packed, plain] : cases) {
        CByteBuffer out;
        EXPECT_EQ(ExtractN264Nalus(packed, out), VX_OK);
        EXPECT_EQ(Extracted(out), plain);
    }
}

TEST(N264, LiyuanLayoutsAreToldApartByTheirFirstBytes)
{
    // The lead-in ends in what looks like a start code; its last byte is the low byte of the length.
    const Bytes longSlice = Unit(0x41, 0x9A, 0x2101);
    const auto marked = [](uint32_t count) { return ByteWriter().BE32(0xFFFFFFFF).LE32(count); };
    // Unlike the extractor above, the marked layout keeps a three-byte start code as it is. In the
    // second case the bytes are 00 00 00, then 01 21 for a length of 0x2101, then two of filling.
    // A unit without a start code is given one, and a length of 5000 is cut to the rest; a length
    // of 0 or an unknown beginning is refused.
    const std::pair<Bytes, std::optional<Bytes>> cases[] = {
        {marked(2).Append(WithLengths({kSlice, Slice(kFurtherSlice, 1)})), Concat({kSlice, Slice(kFurtherSlice, 1)})},
        {ByteWriter().BE32(1).U8(0x21).Fill(2, 0xEE).Append(longSlice), longSlice},
        {marked(1).LE32(5000).Append(Slice(kSlice, 4)), kSlice},
        {marked(2).LE32(0).Append(Slice(kSlice, 4)), std::nullopt},
        {Bytes(40, 0xEE), std::nullopt},
    };
    for (const auto& [payload, plain] : cases) {
        CByteBuffer out;
        // The payload is placed behind 16 bytes, the size of a Liyuan head, and the offset passed
        // in must skip exactly those.
        const int result = ParseN264_New(Concat({Bytes(16), payload}), 16, out);
        // Any result but VX_OK counts as nullopt, and the buffer is not looked at then.
        EXPECT_EQ(result == VX_OK ? std::optional(Extracted(out)) : std::nullopt, plain);
    }
}

TEST(Liyuan, RateAndNumberChangePlacesInSomeN264Streams)
{
    const Bytes key = WithLengths(N264Units(H264Clip()[0].bytes));
    // With 12 in the word, byte 9 is the number, and its step from 255 to 0 must go on as 256.
    // With 30 in byte 9 and 51 in the word, the places are the other way round. The frame of kind
    // 0x51 has 60 in byte 9 but is expected at rate 25, and the frame of kind 0x20 is not
    // delivered at all.
    const Frames frames = ParseStream(
        Concat({LiyuanFrame(0x40, key, 255, 12), LiyuanFrame(0x40, key, 0, 12), LiyuanFrame(0x40, key, 1, 12),
                LiyuanFrame(0x40, key, 30, 51), LiyuanFrame(0x51, key, 60, 7), LiyuanFrame(0x20, key)}));
    EXPECT_EQ(Field(frames, &Frame::frameseq), (std::vector{255, 256, 257, 51, 7}));
    EXPECT_EQ(Field(frames, &Frame::rate), (std::vector{12, 12, 12, 30, 25}));
    EXPECT_EQ(Field(frames, &Frame::encodetype),
              (std::vector<int>{VX_ENCODE_H264, VX_ENCODE_H264, VX_ENCODE_H264, VX_ENCODE_H264, VX_ENCODE_UNKNOWN}));
}

TEST(Liyuan, EachCodecIsReadByItsOwnParser)
{
    const Frames frames =
        ParseStream(Concat({LiyuanFrame(0x62, H264Clip()[0].bytes), LiyuanFrame(0x10, Mpeg4Clip()[0].bytes),
                            LiyuanFrame(0x10, Mpeg4Clip()[1].bytes)}));
    EXPECT_EQ(Field(frames, &Frame::framesubtype), (std::vector<int>{VX_SUBTYPE_I, VX_SUBTYPE_I, VX_SUBTYPE_P}));
    EXPECT_EQ(Field(frames, &Frame::encodetype), (std::vector<int>{VX_ENCODE_H264, VX_ENCODE_MPEG4, VX_ENCODE_MPEG4}));
}

TEST(Liyuan, TheTrailerSettlesAWrongLength)
{
    const Bytes good = LiyuanFrame(0x51, Bytes(200, 0x77));
    const auto withLength = [](const Bytes& frame, uint32_t length) {
        return Overwritten(frame, 4, ByteWriter().LE32(length));
    };
    // An opaque payload is sized by its trailer; a picture whose length stops short of it would be cut.
    const Bytes picture = LiyuanFrame(0x10, Mpeg4Clip()[0].bytes);
    // The number counts the intact frame that follows, so 1 means the damaged one was dropped. A
    // length of 300 reaches into that next frame. 0xFFFFFFF0 plus the 16 bytes of head is 0 in 32
    // bits, so a sum taken without widening would look tiny. The last text case has a mark and a
    // trailer but no room for a head between them.
    const std::pair<Bytes, size_t> cases[] = {
        {withLength(good, 100), 2},    {withLength(good, 300), 1},
        {withLength(good, 100000), 1}, {withLength(good, 0xFFFFFFF0), 1},
        {Slice(good, 0, 150), 1},      {ByteWriter().Text("NWJKnwjk"), 1},
        {withLength(picture, 100), 1}, {picture, 2},
    };
    for (const auto& [first, count] : cases) {
        // Single bytes and one whole piece must give the same frames, wherever the input is cut.
        for (const size_t chunkSize : {size_t{1}, kWhole}) {
            const Frames frames = ParseStream(Concat({first, good}), VX_STREAM_LIYUAN, chunkSize);
            ASSERT_EQ(frames.size(), count);
            EXPECT_EQ(frames.back().data, good);
        }
    }
}

TEST(Liyuan, OnlyTheUnfinishedRestIsLimitedTo4MiB)
{
    const Bytes large = LiyuanFrame(0x51, Bytes(1 << 20, 0x77));
    const Bytes frames = Concat(std::vector(5, large));
    StreamRoad road(VX_STREAM_LIYUAN);
    // Five frames of a little over 1 MiB arrive in one piece; the total passes the limit, but
    // little is ever left unfinished.
    EXPECT_EQ(road.Feed(frames).size(), 5U);

    // The length now claims 15 MiB while only about 6 MiB are ever fed, so it cannot be satisfied.
    // The five frames behind it appear only if the parser gives up waiting.
    road.Feed(Overwritten(large, 4, ByteWriter().LE32(15 << 20)));
    EXPECT_EQ(road.Feed(frames, 1 << 16).size(), 5U);
}

TEST(StarEx, OnlyFramesWithAPictureAreDelivered)
{
    const LogCapture log;
    // The first unit has length 0, and the second a length with its top bit set, which would be
    // negative as a signed number.
    const Bytes damaged = ByteWriter().LE32(0).Append(kSlice).LE32(0x80000000).Append(kSlice);
    const Bytes good = StarExFrame(WithLengths({kSlice}));
    StreamRoad road(VX_STREAM_STAR_EX);
    // An intact frame here has 42 bytes: 8 of head, 4 of length and 30 of slice. Cut to 30 bytes
    // it keeps 18 of the slice, and these are delivered once the next frame begins. The last cut
    // frame has nothing behind it and stays pending.
    const Frames frames = road.Feed(Concat({StarExFrame(WithLengths({Unit(0x68, 0xCE, 9)})), Slice(good, 0, 5),
                                            StarExFrame(damaged), Slice(good, 0, 30), good, Slice(good, 0, 30)}));
    EXPECT_EQ(Bodies(frames), (std::vector{Slice(kSlice, 0, 18), kSlice}));
    EXPECT_TRUE(std::ranges::any_of(log.Lines(), [](const std::string& line) {
        return line.find("StarStreamEx.cpp") != line.npos && line.ends_with("nalSize is 0, it's impossible!\n");
    }));

    EXPECT_EQ(road.Flush().size(), 0U) << "the last unit is not all there";
    // The flush must not have thrown the pending 30 bytes away, as the missing 12 complete the
    // frame here.
    EXPECT_EQ(Bodies(road.Parse(Slice(good, 30))), std::vector<Bytes>{kSlice});
}

TEST(Kaer, TheRateIsMeasuredFromTicksThatWrap)
{
    ByteWriter out;
    // The ticks run 58, 68, 78, 88, 98, 8: steps of 10 ticks of 10 ms, thus 10 frames a second,
    // with a wrap at 100. The rate stays at 25 for the first ten frames, and the timestamp is the
    // raw tick, 8 at frame 5.
    for (int i = 0; i < 12; ++i)
        out.Append(Concat(KaerVideoBlocks(i, (58 + 10 * i) % 100, kSlice)));
    const Frames frames = ParseStream(out, VX_STREAM_KAER);
    EXPECT_EQ(Field(frames, &Frame::rate), (std::vector{25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 10, 10}));
    EXPECT_EQ(frames.at(5).timestamp, 8U);
}

TEST(Kaer, AFrameIsItsBlocksWithoutTheBytesBetweenThem)
{
    const Bytes picture = Unit(0x41, 0x9A, 800);
    const std::vector<Bytes> blocks = KaerVideoBlocks(7, 0, picture);
    // The picture needs two blocks. Stray bytes lie before the first and between the two, so the
    // frame is not contiguous in the file and its offset is 5.
    const Bytes bytes = Concat({Bytes(5, 0xEE), blocks[0], Bytes(33, 0xEE), blocks[1]});
    const FileRoad road(bytes, VX_STREAM_KAER);
    ASSERT_EQ(road.frames.size(), 1U);
    EXPECT_EQ(road.frames[0].index.fileoffset, 5);
    // Reading by index must skip the same 33 bytes as parsing did.
    for (const Frame& frame : {road.frames[0], ReadByIndex(road.Handle(), 0).value()}) {
        EXPECT_EQ(frame.data, Concat(blocks));
        EXPECT_EQ(frame.body, picture);
    }
    EXPECT_EQ(ParseStream(Slice(bytes, 0, bytes.size() - 1), VX_STREAM_KAER).size(), 0U) << "its last block is cut";
}

TEST(Kaer, ALengthBelowTheHeaderDamagesItsFrame)
{
    // Offset 10 holds the block's length, which includes the 4 bytes of start code; 2 is too small
    // even for those.
    const Bytes damaged = Overwritten(KaerAudioBlock(1, 0, Bytes(40, 0xD5)), 10, {2, 0});
    const Frames frames = ParseStream(Concat({damaged, KaerAudioBlock(2, 0, Bytes(40, 0xD5))}), VX_STREAM_KAER);
    EXPECT_EQ(Field(frames, &Frame::valid), (std::vector<uint32_t>{VX_STATUS_BAD_LENGTH, VX_STATUS_OK}));
}

TEST(Kaer, AFlushFindsTheFramesBehindADamagedLength)
{
    const auto audio = [](int id) { return KaerAudioBlock(id, 0, Bytes(40, 0xD5)); };
    // The length becomes 0x7FFF, far more than all the bytes that follow, so the parser waits
    // until the flush tells it that no more will come.
    const Bytes damaged = Overwritten(audio(2), 10, {0xFF, 0x7F});
    const Bytes bytes = Concat({audio(1), damaged, audio(3), audio(4)});
    StreamRoad road(VX_STREAM_KAER);
    const Frames frames = road.Parse(bytes, 7);
    EXPECT_EQ(Field(frames, &Frame::data), (std::vector{audio(1), damaged, audio(3), audio(4)}));
    EXPECT_EQ(Field(frames, &Frame::valid),
              (std::vector<uint32_t>{VX_STATUS_OK, VX_STATUS_BAD_LENGTH, VX_STATUS_OK, VX_STATUS_OK}));
    EXPECT_EQ(road.Flush().size(), 0U);
    // Index 2 is the fourth block, since the file's index leaves the damaged one out although the
    // stream delivers it.
    EXPECT_EQ(ReadByIndex(FileRoad(bytes, VX_STREAM_KAER).Handle(), 2).value().data, audio(4));

    // The two bytes before a start code would pass for the length of a block.
    const Bytes block = KaerVideoBlocks(5, 0, Concat({kSlice, {20, 0}, kSlice, Bytes(30, 0x77)})).front();
    // Missing its last byte, the block must be kept whole and not be resynchronized at the start
    // code inside it, where 20 looks like a length.
    EXPECT_EQ(road.Parse(Slice(block, 0, block.size() - 1)).size(), 0U);
    EXPECT_EQ(Field(road.Parse({&block.back(), 1}), &Frame::data), std::vector<Bytes>{block});
}

TEST(Crearo, APayloadSurvivesADamagedLengthOrTail)
{
    const Bytes stream = Concat(H264Clip());
    const Bytes first = CrearoFrame(Slice(stream, 0, 1000));
    // The true length would be 1017. The tail settles the wrong ones, and the next frame's mark
    // has to end the payload that lost its tail.
    const Bytes cases[] = {Overwritten(first, 4, ByteWriter().BE32(0)), Overwritten(first, 4, ByteWriter().BE32(500)),
                           Overwritten(first, 4, ByteWriter().BE32(1 << 20)),
                           Overwritten(first, 4, ByteWriter().BE32(0xFFFFFFFF)), Slice(first, 0, first.size() - 4)};
    for (const Bytes& damaged : cases) {
        const Frames frames = ParseStream(Concat({damaged, CrearoFrame(Slice(stream, 1000))}), VX_STREAM_CREARO, 100);
        // One frame a picture is expected, although the first cut at 1000 bytes pays no heed to
        // where pictures end.
        EXPECT_TRUE(Concat(Bodies(frames)) == stream);
        EXPECT_EQ(Field(frames, &Frame::streamtype), std::vector<int>(kClipFrames, VX_STREAM_CREARO));
    }
}

} // namespace
} // namespace Tovra::Vexil::Testing
