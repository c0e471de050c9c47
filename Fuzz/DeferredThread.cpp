/*
 * Turns a worker thread into a call that waits: Start puts Run into a single global slot, where a
 * later Start replaces it, and RunWorker empties the slot before it calls, so that each start runs
 * at most once.
 */
#include "DeferredThread.h"

#include "Tools/Thread.h"

#include <functional>
#include <utility>

namespace Tovra::Vexil {
namespace {

std::function<void()> g_waitingWork;
const CVXThread* g_currentWorker = nullptr;

} // namespace

bool CVXThread::Start()
{
    g_waitingWork = [this] {
        g_currentWorker = this;
        Run();
        g_currentWorker = nullptr;
    };
    m_running = true;
    return true;
}

void CVXThread::Stop()
{
    if (m_running.exchange(false))
        g_waitingWork = nullptr;
}

bool CVXThread::IsCurrentThread() const
{
    return g_currentWorker == this;
}

void Fuzz::RunWorker()
{
    std::exchange(g_waitingWork, nullptr)();
}

} // namespace Tovra::Vexil
