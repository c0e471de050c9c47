#include "AVTool/AudioFrame.h"

#include "Support/Media.h"

#include <gtest/gtest.h>

namespace Tovra::Vexil::Testing {
namespace {

using enum AudioStatus;

Bytes Starting(std::initializer_list<uint8_t> front, size_t size)
{
    return ByteWriter().Append(front).PadTo(size);
}

TEST(AudioFrame, MeasuresEachCodec)
{
    struct Case {
        const char* name;
        int type;
        Bytes data;
        decltype(PS_AUDIO_INFO::priv_info) params;
        AudioStatus status;
        size_t result;
        size_t frameSize = 0;
        int sampleRate = 0;
        int bitRate = 0;
        int channels = 0;
    };
    const Case cases[] = {
        {"layer II", PS_AUDIO_MPEG, Starting({0xFF, 0xFD, 0xC4}, 800), {}, Found, 768, 768, 48000, 256000, 2},
        {"cut layer II", PS_AUDIO_MPEG, Starting({0xFF, 0xFD, 0xC4}, 99), {}, NeedMoreData, 99, 0, 48000, 256000, 2},
        {"padded layer III behind a free-format header",
         PS_AUDIO_MPEG,
         Starting({0xFF, 0xFD, 0x04, 0, 0xFF, 0xF3, 0x86, 0xC0}, 300),
         {},
         Found,
         197,
         193,
         24000,
         64000,
         1},
        {"longest ADTS frame behind garbage",
         PS_AUDIO_AAC,
         Starting({1, 2, 0xFF, 0xF1, 0x41, 0xC3, 0xFF, 0xE0}, 9000),
         {},
         Found,
         8193,
         8191,
         96000,
         6143250,
         8},
        {"ADTS index 12", PS_AUDIO_AAC, Starting({0xFF, 0xF1, 0x70, 0x40, 0x02}, 30), {}, NeedMoreData, 30},
        {"G.722.1 annex C", PS_AUDIO_G7221, Bytes(130), G7221Params{14000, 48000}, Found, 120, 120, 32000, 48000, 1},
        {"G.722.1 too fast", PS_AUDIO_G7221, Bytes(130), G7221Params{7000, 48000}, Unsupported, 130},
        {"G.723.1 low rate", PS_AUDIO_G7231, Starting({1}, 24), {}, Found, 20, 20, 8000, 5300, 1},
        {"G.723.1 type 3", PS_AUDIO_G7231, Starting({3}, 24), {}, Invalid, 24},
        {"G.726", PS_AUDIO_G726, Bytes(50), G726Params{24000, 10}, Found, 50, 50, 8000, 24000, 1},
        {"short G.726", PS_AUDIO_G726, Bytes(29), G726Params{24000, 10}, NeedMoreData, 29},
        {"G.729 annex D", PS_AUDIO_G729, Bytes(20), G729Params{6400}, Found, 8, 8, 8000, 6400, 1},
        {"G.729 without its rate", PS_AUDIO_G729, Bytes(20), {}, Unsupported, 20},
        {"unknown type", 77, Bytes(20), {}, Found, 20, 20},
        {"no data", PS_AUDIO_G7231, {}, {}, NeedMoreData, 0},
    };
    for (const Case& c : cases) {
        PS_AUDIO_INFO info{.frame = {}, .sample_rate = 1, .priv_info = c.params};
        const size_t result = ParseAudioFrame(c.data, c.type, info);
        EXPECT_EQ(std::tuple(info.status, result, info.frame.size(), info.sample_rate, info.bit_rate, info.channels),
                  std::tuple(c.status, c.result, c.frameSize, c.sampleRate, c.bitRate, c.channels))
            << c.name;
    }
}

} // namespace
} // namespace Tovra::Vexil::Testing
