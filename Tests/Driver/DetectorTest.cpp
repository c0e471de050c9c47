#include "Support/Media.h"
#include "Support/Roads.h"

#include <gtest/gtest.h>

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
        {Junk().Text("moov"), 2, VX_STREAM_MP4},
        {Junk().BE32(0x57130000), 6, VX_STREAM_H3C},
        {Junk().BE32(0x55AAAA55), 6, VX_STREAM_DALI},
        {Junk().Text("lvf "), 2, VX_STREAM_LVFF},
        {Junk().Text("pu80"), 3, VX_STREAM_PU8000},
        {Junk().Text("STAR"), 3, VX_STREAM_STAR},
        {Junk().Text("FGGF"), 2, VX_STREAM_STAR},
        {Junk().Text("JVS1"), 6, VX_STREAM_ZWSJ},
        {Junk().BE32(0x90000902), 5, VX_STREAM_DVR},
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
        {ByteWriter().Text("ID3\4"), VX_STREAM_MP3},
        {Junk().Text("KXIIFLV\1ID3\4HHDV4HKHKAER"), VX_STREAM_UNKNOWN},
        {Junk().Text("RIFF....WAVE"), VX_STREAM_WAV},
        {Junk().Text("RIFF....WEBP"), VX_STREAM_UNKNOWN},
        {Junk().Text("MDVRX"), VX_STREAM_MDVRX},
        {Junk().Text("MDVR9"), VX_STREAM_H264},
        {Junk().Text("KXAV").Fill(30, '.'), VX_STREAM_UNKNOWN},
        {MediaHeader(0, 3), VX_STREAM_MPEG4},
        {MediaHeader(0, 0x100), VX_STREAM_H264},
        {MediaHeader(0, 4), VX_STREAM_UNKNOWN},
        {MediaHeader(2, 0), VX_STREAM_HIK_PS},
        {MediaHeader(6, 0), VX_STREAM_ASF},
        // The wrapper wins although its payload shows itself long before its second head.
        {Junk().Text("####").BE32(108).Text("RIFF....WAVE").Fill(88, '.').Text("####"), VX_STREAM_CREARO},
    };
    for (const auto& [bytes, type] : cases) {
        for (const size_t chunkSize : {size_t{1}, kWhole})
            EXPECT_EQ(Detect(bytes, chunkSize), type) << testing::PrintToString(bytes);
    }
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
