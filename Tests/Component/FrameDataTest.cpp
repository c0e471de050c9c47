/*
 * Pins the numbers that the component hands out for internal codes, the stream types that names
 * select, and the entries that BuildFrameData writes for a frame. The conversion tests sweep whole
 * ranges of codes, so that gaps, shared results and the fallback outside the range are checked
 * along with the ordinary values. The frame tests lay out bytes in memory, point a VX_FRAME_INFO
 * at them and read the resulting InfoMap back by key.
 */
#include "Component/FrameData.h"
#include "Component/ComponentValues.h"
#include "Component/Outcome.h"
#include "Driver/FormatTable.h"
#include "Support/ByteWriter.h"

#include <gmock/gmock.h>

namespace Tovra::Vexil {
namespace {

using namespace Testing;
using testing::ElementsAre;

// Both ends are included, so element i of the result belongs to code first + i. A sweep from -1
// therefore shows the result for code 0 in second place.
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
    // The encode type depends on the kind of frame as well as on the code, so each lambda fixes
    // the kind to fit Converted.
    const auto video = [](int code) { return ToComponentEncodeType(kFrameVideo, code); };
    const auto audio = [](int code) { return ToComponentEncodeType(kFrameAudio, code); };
    // The mapping is neither a constant shift nor one to one: codes 5 and 6 both give 6, code 12
    // gives 0, and 16 and 17 give 24 and 23 in swapped order.
    EXPECT_THAT(Converted(ToComponentFrameSubType, -1, 23),
                ElementsAre(0, 1, 2, 3, 4, 5, 6, 6, 8, 9, 10, 11, 12, 0, 14, 15, 16, 24, 23, 25, 26, 27, 28, 29, 0));
    EXPECT_THAT(Converted(ToComponentFrameSubType, 127, 133), ElementsAre(0, 17, 18, 19, 20, 21, 0));
    EXPECT_THAT(Converted(ToComponentFrameSubType, 254, 256), ElementsAre(0, 22, 0));
    EXPECT_THAT(Converted(video, 0, 13), ElementsAre(0, 1, 2, 3, 2, 0, 0, 0, 2, 6, 0, 4, 5, 0));
    EXPECT_THAT(Converted(video, 35, 42), ElementsAre(7, 0, 8, 9, 10, 11, 12, 0));
    EXPECT_THAT(Converted(video, 128, 130), ElementsAre(0, 13, 0));
    // A video code on a data frame gives 0, because the kind of frame is looked at too.
    EXPECT_EQ(ToComponentEncodeType(kFrameData, kEncodeH264), 0);
    EXPECT_THAT(Converted(audio, 6, 17), ElementsAre(0, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 0));
    EXPECT_THAT(Converted(audio, 22, 34), ElementsAre(31, 0, 0, 32, 33, 34, 35, 36, 37, 38, 39, 40, 0));
    EXPECT_THAT(Converted(ToComponentStreamType, 0, 29),
                ElementsAre(0, 4, 0, 1, 2, 3, 0, 7, 6, 12, 13, 4, 8, 0, 11, 15, 5, 10, 16, 18, 0, 21, 22, 23, 19, 24,
                            25, 14, 26, 0));
    EXPECT_THAT(Converted(ToComponentStreamType, 30, 31), ElementsAre(0, 0));
    EXPECT_THAT(Converted(ToComponentStreamType, 128, 130), ElementsAre(0, 129, 130));
    EXPECT_THAT(Converted(ToComponentStreamType, 152, 154), ElementsAre(152, 153, 0));
    EXPECT_EQ(ToComponentStreamType(kStreamKXOld), 0);
    EXPECT_THAT(Converted(ToComponentFrameType, -1, 4), ElementsAre('U', 'U', 'V', 'A', 'X', 'U'));
    // The fallback differs between conversions: here it is 2, for ToComponentValid it is 10, and
    // for most others 0 or 'U'.
    EXPECT_THAT(Converted(ToComponentDeinterlace, -1, 3), ElementsAre(2, 0, 1, 2, 2));
    EXPECT_THAT(Converted(ToComponentValid, -1, 14), ElementsAre(10, 0, 1, 2, 3, 4, 5, 10, 7, 8, 9, 10, 6, 10, 11, 10));
    EXPECT_THAT(Converted(ToComponentError, 0, 18),
                ElementsAre(0, 1, 2, 2, 3, 3, 4, 4, 6, 7, 6, 5, 8, 9, 10, 2, 0, 0, 0));
}

TEST(ComponentValues, NamesSelectTheirStreamTypes)
{
    // Several names may share a type. The last rows show that a name must match exactly, including
    // case and trailing blanks, and that a failed lookup gives the same 0 as "UNKNOWN".
    const std::pair<const char*, int> names[] = {
        {"KXPT", 3},      {"NEW", 4},       {"HB", 5},        {"AUDIO", 6},   {"PSSTD", 7},  {"PS", 7},
        {"KXSTD", 8},     {"KXAV", 8},      {"ASF", 9},       {"WMV", 9},     {"RAW", 11},   {"TSSTD", 12},
        {"TS", 12},       {"SVC", 13},      {"AVI", 14},      {"3GP", 15},    {"MOV", 15},   {"MP4", 15},
        {"CGI", 16},      {"WAV", 17},      {"FLV", 18},      {"MKV", 19},    {"RTP", 20},   {"MPEG4", 21},
        {"H263", 22},     {"H264", 22},     {"AVC", 22},      {"H265", 23},   {"HEVC", 23},  {"MPEG2", 25},
        {"SVAC", 26},     {"VOB", 28},      {"RM", 30},       {"RMVB", 30},   {"KXPS", 31},  {"HENGYI", 129},
        {"HUANGHE", 130}, {"LANGCHI", 131}, {"TDWY", 132},    {"DALI", 133},  {"LVFF", 134}, {"H3C", 135},
        {"FENGDA", 136},  {"MDVRX", 137},   {"PU8000", 138},  {"DVR", 139},   {"IFV", 140},  {"264DV", 141},
        {"ZWSJ", 142},    {"SANLI", 143},   {"HIKPRIV", 144}, {"HIKPS", 145}, {"STAR", 146}, {"LIYUAN", 147},
        {"KAER", 148},    {"UNKNOWN", 0},   {"unknown", 0},   {"", 0},        {"kxav", 0},   {"H264 ", 0}};
    for (const auto& [name, streamType] : names)
        EXPECT_EQ(GetStreamTypeByName(name), streamType) << name;
}

/// A tiled key frame whose block table, `tableSize` bytes at 8, lies in front of the payload.
std::vector<std::pair<std::string, long long>> BlockKeys(uint16_t tableSize, uint32_t frameSize = 100,
                                                         uint32_t headerSize = 80)
{
    // Each entry takes 16 bytes: left, top, right and bottom in 16 bits each, then a 32-bit offset
    // and a 32-bit word that shows up in no block key. Four entries fill bytes 8 to 71. The
    // negative numbers show that the fields are read as signed.
    ByteWriter header;
    header.Fill(8);
    for (int i = 0; i < 4; ++i)
        header.LE16(-100 - i).LE16(200 + i).LE16(-300 - i).LE16(400 + i).LE32(-70000 - i).LE32(0x7FFFFFFF);
    const Bytes bytes = ByteWriter(header).PadTo(100);
    const VX_FRAME_INFO frame{.frametype = kFrameVideo,
                              .streamtype = kStreamKXAV,
                              .framebody = bytes.data() + headerSize,
                              .framebodylen = frameSize - headerSize,
                              .framedata = bytes.data(),
                              .framedatalen = frameSize,
                              .width = 1920,
                              .height = 1080,
                              .n_slice = 2,
                              .m_slice = 2,
                              .blockwidth = 960,
                              .blockheight = 540,
                              .blockdataoffset = 8,
                              .blockdatasize = tableSize};
    InfoMap info;
    BuildFrameData(frame, nullptr, nullptr, info);
    std::vector<std::pair<std::string, long long>> keys;
    for (const auto& [key, value] : info) {
        if (key.starts_with("block") || key.ends_with("slice") || key == "width" || key == "height")
            keys.emplace_back(key, value);
    }
    return keys;
}

TEST(FrameData, ATiledPictureListsItsBlocks)
{
    using Keys = std::vector<std::pair<std::string, long long>>;
    // Width and height are those of one block, 960 x 540, and not of the 1920 x 1080 picture, even
    // where the table is turned down.
    const Keys slices{{"height", 540}, {"m_slice", 2}, {"n_slice", 2}, {"width", 960}};
    Keys blocks = slices;
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        blocks.insert(blocks.end(), {{"blockdata_offset_" + n, -70000 - i},
                                     {"blockpos_bottom_" + n, 400 + i},
                                     {"blockpos_left_" + n, -100 - i},
                                     {"blockpos_right_" + n, -300 - i},
                                     {"blockpos_top_" + n, 200 + i}});
    }
    // BlockKeys keeps the order in which the map yields its keys, so the expected list has to be
    // in key order.
    std::ranges::sort(blocks);
    EXPECT_EQ(BlockKeys(64), blocks);
    // 48 bytes hold three entries, but 2 x 2 slices need four; the table is then ignored as a
    // whole instead of being listed in part.
    EXPECT_EQ(BlockKeys(48), slices);
    EXPECT_EQ(BlockKeys(64, 60, 40), slices) << "a table that reaches past the frame";
}

TEST(FrameData, HeaderLengthIsZeroWhereItMeansNothing)
{
    // The frame covers bytes 10 to 49 of the array. A payload at 18 leaves a header of 18 - 10 = 8
    // bytes, while 0 lies in front of the frame and 60 behind it. One array holds all these
    // positions, so the pointers can be compared.
    const uint8_t bytes[100] = {};
    const auto headerLength = [&](int streamType, size_t payloadAt) {
        const VX_FRAME_INFO frame{
            .streamtype = streamType, .framebody = bytes + payloadAt, .framedata = bytes + 10, .framedatalen = 40};
        InfoMap info;
        BuildFrameData(frame, nullptr, nullptr, info);
        // The lookup throws if the key is missing, so a length of 0 has to be written and not left
        // out.
        return info.at("headerlen");
    };
    EXPECT_EQ(headerLength(kStreamAVI, 18), 8);
    EXPECT_EQ(headerLength(kStreamPS, 18), 0);
    EXPECT_EQ(headerLength(kStreamAVI, 0), 0);
    EXPECT_EQ(headerLength(kStreamAVI, 60), 0);
}

} // namespace
} // namespace Tovra::Vexil
