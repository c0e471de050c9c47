#include "Driver/FormatProbes.h"
#include "Support/Media.h"
#include "Support/Roads.h"

#include <gtest/gtest.h>

#include <random>

namespace Tovra::Vexil::Testing {
namespace {

int Detect(const Bytes& bytes, size_t chunkSize)
{
    StreamRoad road;
    road.Feed(bytes, chunkSize);
    return road.StreamType();
}

ByteWriter Junk()
{
    return ByteWriter().Fill(9, '.');
}

Bytes MediaHeader(int container, int codec)
{
    return Junk().Text("IMKH").LE32(0x101).LE16(container).LE16(codec).Fill(28, '.');
}

Bytes PacketOfKind(uint8_t kind)
{
    return Junk().Text("NWJK").Fill(7, '.').U8(kind);
}

/// Of version 4, with the footer that `flags` may announce.
Bytes Id3Tag(size_t size, uint8_t flags = 0)
{
    ByteWriter tag;
    tag.Text("ID3").U8(4).U8(0).U8(flags).U8(size >> 21 & 0x7F).U8(size >> 14 & 0x7F).U8(size >> 7 & 0x7F);
    tag.U8(size & 0x7F).Fill(size, '.');
    return (flags & 0x10) != 0 ? tag.Text("3DI").Fill(7) : tag;
}

/// An MPEG audio frame of `length` bytes behind the header `word`.
Bytes MpegAudioFrame(uint32_t word, size_t length)
{
    return ByteWriter().BE32(word).PadTo(length, '.');
}

/// An audio frame of four bytes, with the long header's eight unused bytes where `longHeader` is set.
Bytes KxAudioFrame(bool longHeader = false)
{
    return ByteWriter().BE32(0x1F0).U8(1).U8(0).LE16(4).Fill(longHeader ? 8 : 0).Text("....");
}

/// The words that some probe acts on, and those that the statistics tally.
std::vector<WordRange> ScannedWords()
{
    std::vector<WordRange> words(CFormatProbes::Words().begin(), CFormatProbes::Words().end());
    words.push_back(kTalliedWords);
    return words;
}

/// The positions that the scan offers to the probes.
std::vector<size_t> Offered(const Bytes& bytes)
{
    std::vector<size_t> offered;
    const size_t end = bytes.size() - 3;
    for (size_t pos = 0; (pos = CFormatProbes::FindCandidate(bytes, pos, end)) < end; ++pos)
        offered.push_back(pos);
    return offered;
}

TEST(Detector, TheScanOffersEveryWordThatAProbeActsOn)
{
    const std::vector<WordRange> words = ScannedWords();
    for (const WordRange& range : words) {
        for (const uint32_t word : {range.first, range.last, range.first + (range.last - range.first) / 2}) {
            // Before, inside and after a run of bytes that the scan takes whole, and at the end of the input.
            for (const size_t pos :
                 {size_t{0}, size_t{1}, size_t{7}, size_t{31}, size_t{32}, size_t{33}, size_t{60}, size_t{64}}) {
                const std::vector<size_t> offered = Offered(ByteWriter().Fill(pos, '.').BE32(word).Fill(64 - pos, '.'));
                // The filler is never offered, the word's own bytes may be.
                EXPECT_TRUE(!offered.empty() && offered.front() == pos && offered.back() < pos + 4) << std::hex << word;
            }
        }
    }
    // Noise holds some of the words by chance, and every one of them is offered.
    std::mt19937 random(5);
    Bytes noise = RandomBytes(1 << 18);
    for (int i = 0; i < 1000; ++i) {
        const WordRange& range = words[random() % words.size()];
        const uint32_t word = range.first + static_cast<uint32_t>(random() % (uint64_t{range.last - range.first} + 1));
        noise = Overwritten(noise, random() % (noise.size() - 4), ByteWriter().BE32(word));
    }
    const std::vector<size_t> offered = Offered(noise);
    size_t held = 0;
    for (size_t pos = 0; pos + 4 <= noise.size(); ++pos) {
        const uint32_t window =
            uint32_t{noise[pos]} << 24 | noise[pos + 1] << 16 | noise[pos + 2] << 8 | noise[pos + 3];
        if (std::ranges::any_of(words, [window](const WordRange& range) { return range.Has(window); })) {
            ++held;
            ASSERT_TRUE(std::ranges::binary_search(offered, pos)) << pos;
        }
    }
    EXPECT_GT(held, 1000U);
}

TEST(Detector, TheScanPassesOverZeroPairsThatBeginNoWord)
{
    const std::vector<WordRange> words = ScannedWords();
    for (uint32_t third = 0; third < 256; ++third) {
        const uint32_t lowest = third << 8;
        const uint32_t highest = lowest | 0xFF;
        const bool begins = std::ranges::any_of(
            words, [&](const WordRange& range) { return range.first <= highest && range.last >= lowest; });
        for (const size_t pos : {size_t{0}, size_t{5}, size_t{32}, size_t{61}}) {
            const std::vector<size_t> offered = Offered(ByteWriter().Fill(pos, '.').BE24(third).Fill(64 - pos, '.'));
            EXPECT_EQ(std::ranges::binary_search(offered, pos), begins) << third << " " << pos;
        }
    }
    // Video escapes the zero pairs in its payload by this byte, and nothing else begins with them.
    EXPECT_FALSE(std::ranges::binary_search(Offered(ByteWriter().Fill(8, '.').BE24(3).Fill(8, '.')), 8));
}

TEST(Detector, AWordThatHasToRecurCountsOnceAtAnyChunkSize)
{
    const struct {
        Bytes unit;
        size_t times;
        int type;
    } cases[] = {
        {Junk().Text("KXPT"), 3, VX_STREAM_KXOLD},
        {Junk().BE32(0x1F2), 6, VX_STREAM_KXOLD},
        {Junk().BE32(0xFFFFFFFF).LE32(3), 3, VX_STREAM_STAR_EX},
        {Junk().BE32(0xFFFFFFFF).LE32(1), 3, VX_STREAM_STAR_EX},
        {Junk().Text("moov"), 2, VX_STREAM_MP4},
        {Junk().BE32(0x57130000), 6, VX_STREAM_H3C},
        {Junk().BE32(0x55AAAA55), 6, VX_STREAM_DALI},
        {Junk().Text("lvf "), 2, VX_STREAM_LVFF},
        {Junk().Text("pu80"), 3, VX_STREAM_PU8000},
        {Junk().Text("STAR"), 3, VX_STREAM_STAR},
        {Junk().Text("FGGF"), 2, VX_STREAM_STAR},
        {Junk().Text("JVS1"), 6, VX_STREAM_ZWSJ},
        {Junk().BE32(0x90000902), 5, VX_STREAM_DVR},
        {Junk().BE32(0x10000902), 5, VX_STREAM_DVR},
        {ByteWriter().BE32(0x1E0).BE16(3).Fill(3, '.'), 3, VX_STREAM_PS},
        {Junk().U8(0x47).PadTo(188, '.'), 11, VX_STREAM_TS},
        {ByteWriter().BE32(0xFFF16C40).BE24(20 << 13 | 0x1FFC).PadTo(20, '.'), 5, VX_STREAM_AAC},
    };
    for (const auto& [unit, times, type] : cases) {
        for (const size_t chunkSize : {size_t{1}, size_t{10}, kWhole}) {
            EXPECT_EQ(Detect(Repeat(unit, times - 1), chunkSize), VX_STREAM_UNKNOWN) << type;
            EXPECT_EQ(Detect(Repeat(unit, times), chunkSize), type);
        }
    }
}

TEST(Detector, AWordCountsOnlyWhereAndWithWhatItShould)
{
    const std::pair<Bytes, int> cases[] = {
        {ByteWriter().Text("KXII"), VX_STREAM_KXAV},
        {Concat({Id3Tag(0), MpegAudioFrame(0xFFFB9000, 4)}), VX_STREAM_MP3},
        {ByteWriter().Text("4HKH"), VX_STREAM_HIK_PRIVATE},
        {ByteWriter().Text("HHDV"), VX_STREAM_HUANGHE},
        {ByteWriter().Text("KAER"), VX_STREAM_KAER},
        {ByteWriter().BE32(0x1F0), VX_STREAM_KXOLD},
        {Junk().Text("KXIIFLV\1ID3\4HHDV4HKHKAER"), VX_STREAM_UNKNOWN},
        {Junk().Text("RIFF....WAVE"), VX_STREAM_WAV},
        {Junk().Text("RIFF....WEBP"), VX_STREAM_UNKNOWN},
        {Junk().Text("MDVRX"), VX_STREAM_MDVRX},
        {Junk().Text("MDVR9"), VX_STREAM_H264},
        {Junk().Text("KXAV").Fill(30, '.'), VX_STREAM_UNKNOWN},
        {Repeat(Junk().BE32(0xFFFFFFFF).LE32(2), 3), VX_STREAM_UNKNOWN},
        {MediaHeader(0, 3), VX_STREAM_MPEG4},
        {MediaHeader(0, 0x100), VX_STREAM_H264},
        {MediaHeader(0, 4), VX_STREAM_UNKNOWN},
        {MediaHeader(2, 0), VX_STREAM_HIK_PS},
        {MediaHeader(6, 0), VX_STREAM_ASF},
        {MediaHeader(1, 0), VX_STREAM_HIK_PRIVATE},
        {MediaHeader(5, 0), VX_STREAM_MP4},
        {Slice(MediaHeader(2, 0), 0, 48), VX_STREAM_UNKNOWN},
        // Just enough bytes after the head decide; one fewer keeps the head waiting.
        {Junk().Text("LAUNCHDIGITAL").Fill(47, '.'), VX_STREAM_LANGCHI},
        {Junk().Text("LAUNCHDIGITAL").Fill(46, '.'), VX_STREAM_UNKNOWN},
        {Junk().Text("LAUNCHDIGITAX").Fill(47, '.'), VX_STREAM_UNKNOWN},
        {Junk().Fill(72, 'A'), VX_STREAM_XGZT},
        {Junk().Fill(71, 'A'), VX_STREAM_UNKNOWN},
        {Junk().Text("AAAAAAA.").Fill(64, 'A'), VX_STREAM_UNKNOWN},
        {PacketOfKind(0x10), VX_STREAM_LIYUAN},
        {PacketOfKind(0x40), VX_STREAM_LIYUAN},
        {PacketOfKind(0x51), VX_STREAM_LIYUAN},
        {PacketOfKind(0x52), VX_STREAM_LIYUAN},
        {PacketOfKind(0x62), VX_STREAM_LIYUAN},
        {PacketOfKind(0x41), VX_STREAM_UNKNOWN},
        {Junk().Text("NWJK").Fill(7, '.'), VX_STREAM_UNKNOWN},
        // Audio frames count only where their length leads to the next head.
        {Concat({Junk(), Repeat(KxAudioFrame(), 12), ByteWriter().BE32(0x1F0)}), VX_STREAM_KXOLD},
        {Concat({Junk(), Repeat(KxAudioFrame(), 11), ByteWriter().BE32(0x1F0)}), VX_STREAM_UNKNOWN},
        {Concat({Junk(), Repeat(KxAudioFrame(), 12)}), VX_STREAM_UNKNOWN},
        {Concat({Junk(), Repeat(KxAudioFrame(true), 12), ByteWriter().BE32(0x1FB)}), VX_STREAM_KXOLD},
        // Heads that share one counter.
        {Junk().Text("STARFGGF"), VX_STREAM_STAR},
        {Junk().Text("FGGFSTAR"), VX_STREAM_UNKNOWN},
        {Junk().Text("ftypmdat"), VX_STREAM_MP4},
        {Junk().Text("LVFFlvf "), VX_STREAM_LVFF},
        // The wrapper wins although its payload shows itself long before its second head.
        {Junk().Text("####").BE32(108).Text("RIFF....WAVE").Fill(88, '.').Text("####"), VX_STREAM_CREARO},
    };
    for (const auto& [bytes, type] : cases) {
        for (const size_t chunkSize : {size_t{1}, kWhole})
            EXPECT_EQ(Detect(bytes, chunkSize), type) << testing::PrintToString(bytes);
    }
}

TEST(Detector, TheHeaderBehindAnId3TagTellsAdtsFromMp3)
{
    const struct {
        Bytes tag;
        Bytes behind;
        int type;
    } cases[] = {
        {Id3Tag(100), {0xFF, 0xF1}, VX_STREAM_AAC},
        {Id3Tag(100), {0xFF, 0xF9}, VX_STREAM_AAC},
        {Id3Tag(100), {0xFF, 0xFB}, VX_STREAM_MP3},
        {Id3Tag(100), {0xFF, 0xF3}, VX_STREAM_MP3},
        {Id3Tag(100), Text("ID"), VX_STREAM_MP3},
        {Id3Tag(100, 0x10), {0xFF, 0xF1}, VX_STREAM_AAC},
        // The size is synchsafe: 0x80 is 01 00.
        {Id3Tag(0x80), {0xFF, 0xF1}, VX_STREAM_AAC},
        {Id3Tag(0x100), {0xFF, 0xF1}, VX_STREAM_AAC},
    };
    for (const auto& [tag, behind, type] : cases) {
        const Bytes bytes = Concat({tag, behind});
        for (const size_t chunkSize : {size_t{1}, size_t{1400}, kWhole}) {
            EXPECT_EQ(Detect(bytes, chunkSize), type) << testing::PrintToString(bytes);
            EXPECT_EQ(Detect(Slice(bytes, 0, bytes.size() - 1), chunkSize), VX_STREAM_UNKNOWN);
        }
        EXPECT_EQ(FileRoad(bytes).StreamType(), type);
    }
    // Where the input ends before the header behind the tag, the tag alone decides.
    for (const Bytes& cut : {Slice(Id3Tag(100), 0, 4), Id3Tag(100)}) {
        StreamRoad road;
        road.Feed(cut, 1);
        EXPECT_EQ(road.StreamType(), VX_STREAM_UNKNOWN);
        road.Flush();
        EXPECT_EQ(road.StreamType(), VX_STREAM_MP3);
        EXPECT_EQ(FileRoad(cut).StreamType(), VX_STREAM_MP3);
    }
}

TEST(Detector, AnMpegAudioFrameOpensAStreamWhereTheNextHeaderFitsIt)
{
    const struct {
        uint32_t word;
        size_t length;
    } versions[] = {
        {0xFFFB9000, 417}, // MPEG-1 layer III, 128 kbit/s at 44.1 kHz
        {0xFFFB9200, 418}, // the same with padding
        {0xFFFB9800, 576}, // at 32 kHz
        {0xFFFD8400, 384}, // layer II, 128 kbit/s at 48 kHz
        {0xFFFF4000, 136}, // layer I, 128 kbit/s at 44.1 kHz
        {0xFFF38000, 208}, // MPEG-2 layer III, 64 kbit/s at 22.05 kHz
        {0xFFE31000, 52},  // MPEG-2.5 layer III, 8 kbit/s at 11.025 kHz
    };
    for (const auto& [word, length] : versions) {
        SCOPED_TRACE(word);
        const Bytes frame = MpegAudioFrame(word, length);
        for (const size_t chunkSize : {size_t{1}, size_t{1400}, kWhole}) {
            EXPECT_EQ(Detect(Concat({frame, frame}), chunkSize), VX_STREAM_MP3);
            EXPECT_EQ(Detect(Concat({frame, Slice(frame, 0, 3)}), chunkSize), VX_STREAM_UNKNOWN);
        }
        EXPECT_EQ(FileRoad(Concat({frame, MpegAudioFrame(word & ~0x200U, length)})).StreamType(), VX_STREAM_MP3);
        // Only a frame at the start opens a stream, and only a header of the same version, layer and rate follows.
        EXPECT_EQ(Detect(Concat({Junk(), frame, frame}), kWhole), VX_STREAM_UNKNOWN);
        for (const uint32_t other : {0x00080000U, 0x00060000U, 0x00000C00U, 0x00000400U})
            EXPECT_EQ(FileRoad(Concat({frame, MpegAudioFrame(word ^ other, length)})).StreamType(), VX_STREAM_UNKNOWN);
        EXPECT_EQ(FileRoad(frame).StreamType(), VX_STREAM_UNKNOWN);
    }
    // No length: the free format, the forbidden bit rate, the reserved rate and the reserved version.
    for (const uint32_t word : {0xFFFB0000U, 0xFFFBF000U, 0xFFFB9C00U, 0xFFEB9000U})
        EXPECT_EQ(FileRoad(Repeat(MpegAudioFrame(word, 417), 2)).StreamType(), VX_STREAM_UNKNOWN) << word;
}

TEST(Detector, RawVideoNeedsEnoughBytesAndOutlastsAStrayMagicWord)
{
    const Bytes video = Concat(H264Clip());
    EXPECT_EQ(Detect(Slice(video, 0, 4095), kWhole), VX_STREAM_UNKNOWN);
    const Bytes stray = Junk().Text("STAR");
    EXPECT_EQ(Detect(Concat({stray, Repeat(video, 12)}), 1400), VX_STREAM_H264);
    EXPECT_EQ(FileRoad(Concat({video, stray})).StreamType(), VX_STREAM_H264);
}

TEST(Detector, WordsThatTurnUpInRawVideoByChanceCostNoFrame)
{
    const Bytes video = Concat(H264Clip());
    const Bytes stray = Junk().Text("JVS1");
    const Bytes filler(900000, '.');
    EXPECT_EQ(Detect(Concat({video, stray}), kWhole), VX_STREAM_H264);
    EXPECT_EQ(ParseStream(Concat({stray, video})).size(), kClipFrames) << "the flush has the last word";
    EXPECT_EQ(Detect(Concat({stray, video, Repeat(filler, 3)}), 1 << 20), VX_STREAM_H264) << "few, large pictures";
    EXPECT_EQ(Detect(Concat({video, Repeat(filler, 2), Repeat(stray, 6)}), kWhole), VX_STREAM_H264);
}

TEST(Detector, Mpeg2JoinedBetweenSequenceHeadersIsNotTakenForH264)
{
    const auto pictures = Mpeg2Clip();
    const Bytes predicted = Concat(std::vector(pictures.begin() + 1, pictures.begin() + 10));
    EXPECT_EQ(Detect(Concat({Repeat(predicted, 3), Concat(pictures)}), 1400), VX_STREAM_MPEG2);
}

TEST(Detector, AtMostFourMebibytesWaitForADecision)
{
    StreamRoad road;
    const Bytes junk(1 << 20, '.');
    for (const int kept : {1 << 20, 2 << 20, 3 << 20, 4 << 20, 4}) {
        road.Feed(junk);
        EXPECT_EQ(road.LastResult(), VX_ERR_UNKNOWN_FORMAT);
        const uint8_t* data = nullptr;
        int length = 0;
        EXPECT_EQ(VX_GetRemainData(road.Handle(), &data, &length), VX_OK);
        EXPECT_EQ(length, kept);
    }
    EXPECT_EQ(VX_FlushBuffer(road.Handle()), VX_ERR_UNKNOWN_FORMAT);
}

} // namespace
} // namespace Tovra::Vexil::Testing
