#include "Pipeline/ScanLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tovra::Vexil::Testing {
namespace {

/// Candidates are the capitals: F a frame of three bytes, X no candidate after all, N one that needs more input, and
/// M one that needs more input and that a flush cannot pass over either.
struct Case {
    const char* input;
    bool flushing;
    std::vector<int> taken;
    int resume;
    int stop;
};

class ScanLoop : public testing::TestWithParam<Case> {};

TEST_P(ScanLoop, TakesInOrderAndResumesAtTheFirstUnfinishedCandidate)
{
    const std::string input = GetParam().input;
    std::vector<int> taken;
    const auto find = [&](int from) -> std::optional<int> {
        const size_t pos = input.find_first_of("FXNM", from);
        return pos == std::string::npos ? std::nullopt : std::optional(static_cast<int>(pos));
    };
    const auto take = [&](int pos) -> ScanStep {
        taken.push_back(pos);
        switch (input[pos]) {
        case 'F':
            return {pos + 3};
        case 'X':
            return {pos + 1, false};
        default:
            return {};
        }
    };
    const auto passOver = [&](int pos) { return input[pos] == 'M' ? std::nullopt : std::optional(pos + 1); };

    const ScanEnd end = RunScan(0, GetParam().flushing, find, take, passOver);
    const int size = static_cast<int>(input.size());
    EXPECT_EQ(taken, GetParam().taken);
    EXPECT_EQ(end.Resume(size, 2), GetParam().resume);
    EXPECT_EQ(end.Stop(size, 2), GetParam().stop);
}

INSTANTIATE_TEST_SUITE_P(, ScanLoop,
                         testing::Values(
                             // The last bytes stay, as they may begin a candidate.
                             Case{"aFxxFxxbbbb", false, {1, 4}, 9, 9}, Case{"FxxNxFxx", false, {0, 3}, 3, 3},
                             // A flush passes over it, and what is taken behind it settles it.
                             Case{"FxxNxFxx", true, {0, 3, 5}, 8, 8}, Case{"FxxNxXxx", true, {0, 3, 5}, 3, 6},
                             Case{"NxMx", true, {0, 2}, 0, 2}));

} // namespace
} // namespace Tovra::Vexil::Testing
