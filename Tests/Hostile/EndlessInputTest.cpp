// Input that never completes a frame costs bounded memory and linear time. Nothing is timed here: at this length a
// parser that scans or copies its backlog on every call runs into the time limit of ctest.

#include "Driver/FormatTable.h"
#include "Formats/RtpSamples.h"
#include "Support/PeakMemory.h"
#include "Support/Samples.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Tovra::Vexil::Testing {
namespace {

constexpr int kChunkSize = 1400;
constexpr int64_t kMiB = 1 << 20;

#ifdef VEXIL_SANITIZED
// Just enough to overflow the largest frame. A sanitizer holds freed memory back, so the peak says little.
constexpr int64_t kInputSize = 22 * kMiB;
constexpr int64_t kMemoryLimit = 1024 * kMiB;
#else
constexpr int64_t kInputSize = 256 * kMiB;
constexpr int64_t kMemoryLimit = 64 * kMiB;
#endif

/// Writes the next kChunkSize bytes.
using Source = std::function<void(uint8_t* chunk)>;

Source Constant(uint8_t value)
{
    return [value](uint8_t* chunk) { std::memset(chunk, value, kChunkSize); };
}

/// Marsaglia's xorshift: the standard engines would take longer than the parsers.
Source Noise()
{
    return [state = uint64_t{1}](uint8_t* chunk) mutable {
        for (int pos = 0; pos < kChunkSize; pos += sizeof state) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            std::memcpy(chunk + pos, &state, sizeof state);
        }
    };
}

Source Repeated(const Bytes& piece)
{
    ByteWriter run;
    while (run.Size() < piece.size() + kChunkSize)
        run.Append(piece);
    return [run, period = piece.size(), pos = size_t{0}](uint8_t* chunk) mutable {
        std::memcpy(chunk, &run.Get()[pos], kChunkSize);
        pos = (pos + kChunkSize) % period;
    };
}

void ExpectBoundedMemory(StreamRoad& road, const Source& source)
{
    const PeakMemory peak;
    Bytes chunk(kChunkSize);
    for (int64_t fed = 0; fed < kInputSize; fed += kChunkSize) {
        source(chunk.data());
        ASSERT_NE(VX_ParseData(road.Handle(), chunk.data(), kChunkSize), VX_ERR_OUT_OF_MEMORY);
    }
    EXPECT_NE(VX_FlushBuffer(road.Handle()), VX_ERR_OUT_OF_MEMORY);
    EXPECT_LT(peak.Bytes(), kMemoryLimit);
}

void SetRtp(VX_HANDLE handle)
{
    const VX_RTP_PARAM settings = RtpVideoSettings(VX_ENCODE_H264);
    VX_SetParam(handle, VX_PARAM_RTP, &settings, sizeof settings);
}

using EndlessJunk = testing::TestWithParam<int>;

TEST_P(EndlessJunk, ZerosAndNoise)
{
    for (const Source& source : {Constant(0), Noise()}) {
        StreamRoad road(GetParam(), SetRtp);
        ExpectBoundedMemory(road, source);
    }
}

using EndlessFrame = testing::TestWithParam<Sample>;

TEST_P(EndlessFrame, AfterAValidStart)
{
    // No format has a head that is made of this byte.
    constexpr uint8_t kFiller = 0x6B;
    constexpr size_t kTooShortToDetect = 100;
    const Sample& sample = GetParam();
    const Bytes bytes = sample.make().bytes;
    for (const auto& [streamType, length] :
         {std::pair(sample.streamType, bytes.size() / 3), std::pair(int{VX_STREAM_UNKNOWN}, kTooShortToDetect)}) {
        StreamRoad road(streamType, sample.configure);
        road.Feed(Slice(bytes, 0, length), kChunkSize);
        ExpectBoundedMemory(road, Constant(kFiller));
    }
}

TEST_P(EndlessFrame, MadeOfItsOwnStart)
{
    StreamRoad road(GetParam().streamType, GetParam().configure);
    ExpectBoundedMemory(road, Repeated(Slice(GetParam().make().bytes, 0, 253)));
}

std::vector<int> StreamTypes()
{
    std::vector<int> types{VX_STREAM_UNKNOWN};
    for (int type = 1; type <= UINT8_MAX; ++type) {
        if (CreateStreamAnalyzer(type))
            types.push_back(type);
    }
    return types;
}

INSTANTIATE_TEST_SUITE_P(, EndlessJunk, testing::ValuesIn(StreamTypes()), testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(, EndlessFrame, testing::ValuesIn(SamplesOf(kStreamRoad)), testing::PrintToStringParamName());

} // namespace
} // namespace Tovra::Vexil::Testing
