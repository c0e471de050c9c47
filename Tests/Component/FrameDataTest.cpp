#include "Component/FrameData.h"
#include "Component/ComponentValues.h"
#include "Component/Outcome.h"

#include <gmock/gmock.h>

namespace Tovra::Vexil {
namespace {

using testing::ElementsAre;

template <class Conversion>
std::vector<int> Converted(Conversion convert, int first, int last)
{
    std::vector<int> values;
    for (int code = first; code <= last; ++code)
        values.push_back(convert(code));
    return values;
}

TEST(ComponentValues, AreTheNumbersThatHostsKnow)
{
    const auto video = [](int code) { return ToComponentEncodeType(kFrameVideo, code); };
    const auto audio = [](int code) { return ToComponentEncodeType(kFrameAudio, code); };
    EXPECT_THAT(Converted(ToComponentFrameSubType, -1, 23),
                ElementsAre(0, 1, 2, 3, 4, 5, 6, 6, 8, 9, 10, 11, 12, 0, 14, 15, 16, 24, 23, 25, 26, 27, 28, 29, 0));
    EXPECT_THAT(Converted(ToComponentFrameSubType, 127, 133), ElementsAre(0, 17, 18, 19, 20, 21, 0));
    EXPECT_THAT(Converted(video, 0, 13), ElementsAre(0, 1, 2, 3, 2, 0, 0, 0, 2, 6, 0, 4, 5, 0));
    EXPECT_THAT(Converted(video, 35, 42), ElementsAre(7, 0, 8, 9, 10, 11, 12, 0));
    EXPECT_THAT(Converted(audio, 6, 17), ElementsAre(0, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 0));
    EXPECT_THAT(Converted(audio, 22, 34), ElementsAre(31, 0, 0, 32, 33, 34, 35, 36, 37, 38, 39, 40, 0));
    EXPECT_THAT(Converted(ToComponentStreamType, 0, 29),
                ElementsAre(0, 4, 0, 1, 2, 3, 0, 7, 6, 12, 13, 4, 8, 0, 11, 15, 5, 10, 16, 18, 0, 21, 22, 23, 19, 24,
                            25, 14, 26, 0));
    EXPECT_THAT(Converted(ToComponentStreamType, 152, 154), ElementsAre(152, 153, 0));
    EXPECT_THAT(Converted(ToComponentValid, -1, 14), ElementsAre(10, 0, 1, 2, 3, 4, 5, 10, 7, 8, 9, 10, 6, 10, 11, 10));
    EXPECT_THAT(Converted(ToComponentError, 0, 18),
                ElementsAre(0, 1, 2, 2, 3, 3, 4, 4, 6, 7, 6, 5, 8, 9, 10, 2, 0, 0, 0));
}

TEST(FrameData, HeaderLengthIsZeroWhereItMeansNothing)
{
    const uint8_t bytes[100] = {};
    const auto headerLength = [&](int streamType, size_t payloadAt) {
        const VX_FRAME_INFO frame{
            .streamtype = streamType, .framebody = bytes + payloadAt, .framedata = bytes + 10, .framedatalen = 40};
        InfoMap info;
        BuildFrameData(frame, nullptr, nullptr, info);
        return info.at("headerlen");
    };
    EXPECT_EQ(headerLength(kStreamAVI, 18), 8);
    EXPECT_EQ(headerLength(kStreamPS, 18), 0);
    EXPECT_EQ(headerLength(kStreamAVI, 0), 0);
    EXPECT_EQ(headerLength(kStreamAVI, 60), 0);
}

} // namespace
} // namespace Tovra::Vexil
