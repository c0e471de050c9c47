/*
 * Starts and stops one CVXThread object over and over while its worker asks whether it runs on its
 * own thread. The owner's Stop lets the worker's loop end, and the counter is read after that.
 */
#include "Tools/Thread.h"

#include <gtest/gtest.h>

namespace Tovra::Vexil {
namespace {

class CWaitsForStop final : public CVXThread {
public:
    int runsThatKnewTheirThread = 0;

private:
    void Run() override
    {
        // Asked first, because the worker may get here before Start has returned.
        const bool knewAtOnce = IsCurrentThread();
        while (IsRunning())
            std::this_thread::yield();
        // The owner is inside Stop by now; neither call may wait for it.
        Stop();
        runsThatKnewTheirThread += knewAtOnce && IsCurrentThread() && !Start();
    }
};

TEST(Thread, WorkerKnowsItselfFromStartToStop)
{
    CWaitsForStop worker;
    // Stopping what never started must simply return.
    worker.Stop();
    for (int run = 1; run <= 20; ++run) {
        ASSERT_TRUE(worker.Start());
        EXPECT_FALSE(worker.Start());
        EXPECT_TRUE(worker.IsRunning());
        EXPECT_FALSE(worker.IsCurrentThread());
        worker.Stop();
        EXPECT_EQ(worker.runsThatKnewTheirThread, run);
    }
}

} // namespace
} // namespace Tovra::Vexil
