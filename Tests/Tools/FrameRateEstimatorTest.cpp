/*
 * Feeds made-up frame headers to CFrameRateEstimator and compares the series of distinct estimates
 * it returns. The fixture numbers the frames in sequence, so a test only chooses timestamps and
 * frame types, and raises the number itself to fake a loss.
 */
#include "Tools/FrameRateEstimator.h"

#include <gmock/gmock.h>

namespace Tovra::Vexil {
namespace {

using testing::ElementsAre;

class FrameRateEstimator : public testing::Test {
protected:
    void Feed(uint32_t timestamp, int subtype = kSubtypeP)
    {
        const float rate = estimator.Update({.framesubtype = subtype, .timestamp = timestamp, .frameseq = sequence++});
        if (rates.empty() || rates.back() != rate)
            rates.push_back(rate);
    }

    void FeedEvenly(uint32_t first, uint32_t step, uint32_t count, int subtype = kSubtypeP)
    {
        for (uint32_t i = 0; i < count; ++i)
            Feed(first + i * step, subtype);
    }

    CFrameRateEstimator estimator;
    int sequence = 0;
    std::vector<float> rates; ///< Each estimate that differed from the one before.
};

TEST_F(FrameRateEstimator, FirstEstimateCountsOneFrameMore)
{
    FeedEvenly(0, 40, 200);
    // The first estimate comes after 1000 ms: 26 frames bound 25 intervals, giving 26. Later ones
    // settle at 1000 / 40.
    EXPECT_THAT(rates, ElementsAre(0, 26, 25));
}

TEST_F(FrameRateEstimator, MeasuresInDisplayOrderAndRidesOutALoss)
{
    Feed(0);
    for (uint32_t time = 120; time < 12000; time += 120) {
        if (time == 6000)
            sequence += 5;
        // Frames arrive in decoding order: 120 comes before 40 and 80.
        Feed(time);
        Feed(time - 80, kSubtypeB);
        Feed(time - 40, kSubtypeB);
    }
    EXPECT_THAT(rates, ElementsAre(0, 26, 25, 26, 25));
}

TEST_F(FrameRateEstimator, LeavesAJumpOutOfTheSum)
{
    FeedEvenly(0, 40, 60);
    // The first run ended at 2360; counting the gap would pull the rate close to zero.
    FeedEvenly(900000, 40, 60);
    EXPECT_THAT(rates, ElementsAre(0, 26, 25, 26, 25));
}

TEST_F(FrameRateEstimator, MeasuresOnAfterAStrayBFrame)
{
    Feed(0);
    Feed(900000, kSubtypeB);
    Feed(40, kSubtypeB);
    FeedEvenly(80, 40, 200);
    EXPECT_EQ(rates.back(), 25);
}

TEST_F(FrameRateEstimator, CarriesTheFractionAndRaisesASlowRate)
{
    FeedEvenly(0, 80, 31);
    // One frame in 4000 ms is 0.25 a second, yet 1.25 is expected.
    FeedEvenly(0, 4000, 4);
    // 14 frames in 1040 ms, then 12.5 * (1 + 0.4615 / 13); the first long interval counts as no jump.
    EXPECT_THAT(rates, ElementsAre(0, testing::FloatNear(13.46, 0.01), testing::FloatNear(12.94, 0.01), 1.25));
}

TEST_F(FrameRateEstimator, SurvivesEndlessBFramesAndTheSignBit)
{
    sequence = INT32_MAX - 1000;
    // The 501st frame falls on INT32_MAX and the next has the top bit set. The sequence number
    // stops at INT32_MAX without overflowing.
    FeedEvenly(INT32_MAX - 20000, 40, 1000, kSubtypeB);
    EXPECT_EQ(rates.back(), 25);
}

} // namespace
} // namespace Tovra::Vexil
