/*
 * Exercises the C functions that need no file: the library's fixed answers, the table of handles,
 * and streams fed chunk by chunk. A stream test feeds bytes to a handle and then fetches the
 * frames found, which belong to the latest chunk alone. The handle tests cover exhaustion, reuse
 * and a destroy that races with parsing. They expect numbering to start at 1, so no test may leave
 * a handle open.
 */
#include "Formats/KxavSamples.h"

#include <gmock/gmock.h>

#include <cstring>
#include <thread>

namespace Tovra::Vexil::Testing {
namespace {

using testing::ElementsAre;

int Feed(VX_HANDLE handle, const Bytes& bytes)
{
    return VX_ParseData(handle, bytes.data(), static_cast<int>(bytes.size()));
}

TEST(Library, AnswersWithoutAHandle)
{
    EXPECT_STREQ(VX_GetVersion(), "1.3.44.38502");
    const std::pair<int, const char*> texts[] = {{0, "Success!"},
                                                 {14, "list is empty"},
                                                 {17, "IVS parse type is not supported!"},
                                                 {18, "Unknown error!"},
                                                 {-1, "Unknown error!"}};
    for (const auto& [code, expected] : texts) {
        const char* text = nullptr;
        EXPECT_EQ(VX_ErrorToString(code, &text), VX_OK);
        EXPECT_STREQ(text, expected);
    }
    for (const auto& [streamType, expected] :
         {std::pair(8, 3), {9, 2}, {13, 3}, {148, 0}, {194, 1}, {200, 0}, {-1, 0}}) {
        // -1 is none of the expected answers, so a 0 shows that the call wrote its result even for
        // an unknown stream type.
        int parseType = -1;
        EXPECT_EQ(VX_GetParseType(streamType, &parseType), VX_OK);
        EXPECT_EQ(parseType, expected) << streamType;
    }
}

TEST(Handles, AllAreUsableAtOnceAndGivenOutAgain)
{
    for (VX_HANDLE expected = 1; expected <= 4095; ++expected)
        ASSERT_EQ(VX_CreateVexil(0), expected);
    EXPECT_EQ(VX_CreateVexil(0), 0);
    // With all 4095 handles in use, 7 becomes the only free one, so the next creation must return
    // it.
    EXPECT_EQ(VX_Destroy(7), VX_OK);
    EXPECT_EQ(VX_Destroy(7), VX_ERR_INVALID_HANDLE);
    EXPECT_EQ(VX_CreateVexil(0), 7);

    int count = 0;
    EXPECT_EQ(VX_GetIndexCount(7, VX_MASK_ALL, &count), VX_ERR_INVALID_HANDLE) << "a handle of the other road";
    // The last value has 1 in its low 32 bits, and handle 1 is live; a lookup that cut the handle
    // to 32 bits would wrongly accept it.
    for (const VX_HANDLE handle : {VX_HANDLE{0}, VX_HANDLE{-1}, VX_HANDLE{4096}, VX_HANDLE{1} << 32 | 1})
        EXPECT_EQ(VX_GetLastError(handle), VX_ERR_INVALID_HANDLE);
    for (VX_HANDLE handle = 1; handle <= 4095; ++handle)
        ASSERT_EQ(VX_Destroy(handle), VX_OK);
}

TEST(Handles, DestroyedOnceWhileAnotherThreadParses)
{
    const Bytes stream = BuildKxav(KxavClip(H264Clip(), kKxavCodecH264));
    for (int round = 0; round < 50; ++round) {
        const VX_HANDLE handle = VX_CreateVexil(0);
        std::atomic<int> calls = 0;
        std::atomic<int> destroyed = 0;
        const auto destroy = [&] {
            // Both threads hold back until one chunk has been parsed, setting keys meanwhile so
            // that another call competes with the parse.
            while (calls == 0)
                SetKey(handle, VX_ENCRYPT_AES, kAesKey);
            destroyed += VX_Destroy(handle) == VX_OK;
        };
        {
            // Leaving this block joins both threads, so `destroyed` is final when it is checked.
            // The feeding loop ends when the handle is refused.
            const std::jthread first(destroy);
            const std::jthread second(destroy);
            while (Feed(handle, stream) == VX_OK)
                ++calls;
        }
        EXPECT_EQ(destroyed, 1);
    }
}

TEST(StreamApi, ReportsAndRecordsFailuresAndStaysUsable)
{
    StreamRoad road(VX_STREAM_KXAV);
    const VX_HANDLE handle = road.Handle();
    const Bytes frame = KxavFrame{.payload = RandomBytes(100)}.Build();
    // Two bytes of the frame stay buffered across the failing calls below. The rest is fed last,
    // and a whole frame then shows that no failure disturbed them.
    road.Feed(Slice(frame, 0, 2));
    EXPECT_EQ(road.LastResult(), VX_OK);

    EXPECT_EQ(VX_ParseData(handle, nullptr, 1), VX_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(VX_ParseData(handle, frame.data(), -1), VX_ERR_BAD_PARAMETER);
    EXPECT_EQ(VX_GetLastError(handle), VX_ERR_BAD_PARAMETER);
    EXPECT_EQ(VX_GetOneFrame(handle, nullptr), VX_ERR_BAD_PARAMETER);
    EXPECT_EQ(VX_GetRemainData(handle, nullptr, nullptr), VX_ERR_BAD_PARAMETER);
    EXPECT_THAT(Field(road.Feed(Slice(frame, 2)), &Frame::data), ElementsAre(frame));

    const StreamRoad fileOnly(VX_STREAM_ASF);
    EXPECT_EQ(Feed(fileOnly.Handle(), frame), VX_ERR_STREAM_UNSUPPORTED);
}

TEST(StreamApi, FramesPointIntoTheChunkAndLastUntilTheNextCall)
{
    const StreamRoad road(VX_STREAM_KXAV);
    const Bytes first = KxavFrame{.sequence = 1, .payload = RandomBytes(100)}.Build();
    const Bytes second = KxavFrame{.sequence = 2, .payload = RandomBytes(100)}.Build();
    Feed(road.Handle(), first);
    // The first frame was never fetched, and this call discards it: the only frame left is the one
    // from the second chunk.
    Feed(road.Handle(), second);

    VX_FRAME_INFO info;
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_EQ(VX_GetOneFrame(road.Handle(), &info), VX_OK);
    // The same address, not just equal bytes: the frame is not copied, so the caller must keep the
    // chunk alive while using it.
    EXPECT_EQ(info.framedata, second.data());
    EXPECT_EQ(VX_GetOneFrame(road.Handle(), &info), VX_ERR_LIST_EMPTY);
    EXPECT_EQ(info.framedata, nullptr);
    EXPECT_EQ(info.reserved1, 0xEEEEEEEE);
}

TEST(StreamApi, SettingsOfOtherFormatsReadAsZero)
{
    const StreamRoad road(VX_STREAM_KXAV);
    VX_RTP_PARAM param{.reserved = 5, .rtp_payload_type = 96, .rtp_frame_rate = 30};
    EXPECT_EQ(VX_SetParam(road.Handle(), VX_PARAM_RTP, &param, 40), VX_ERR_BAD_PARAMETER);
    EXPECT_EQ(VX_SetParam(road.Handle(), VX_PARAM_RTP, &param, sizeof param), VX_OK);
    unsigned size = 100;
    EXPECT_EQ(VX_GetParam(road.Handle(), VX_PARAM_RTP, &param, &size), VX_OK);
    // The size goes in as the room available, 100, and comes back as the 48 bytes of the struct.
    EXPECT_THAT((std::array<int64_t, 4>{size, param.reserved, param.rtp_payload_type, param.rtp_frame_rate}),
                ElementsAre(48, 5, 0, 0));
    EXPECT_EQ(VX_GetParam(road.Handle(), 1, &param, &size), VX_OK);
    EXPECT_EQ(size, 0U);
}

} // namespace
} // namespace Tovra::Vexil::Testing
