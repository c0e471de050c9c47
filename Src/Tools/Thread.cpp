#include "Tools/Thread.h"

#include <exception>

namespace Tovra::Vexil {
namespace {

thread_local const CVXThread* g_currentWorker = nullptr;

} // namespace

bool CVXThread::Start()
{
    if (IsCurrentThread())
        return false;
    const std::lock_guard lock(m_threadMutex);
    if (m_thread.joinable())
        return false;

    m_running = true;
    try {
        m_thread = std::thread(&CVXThread::ThreadProc, this);
    } catch (const std::exception&) {
        m_running = false;
    }
    return m_running;
}

void CVXThread::Stop()
{
    if (IsCurrentThread())
        return;
    const std::lock_guard lock(m_threadMutex);
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
}

bool CVXThread::IsCurrentThread() const
{
    return g_currentWorker == this;
}

void CVXThread::ThreadProc()
{
    g_currentWorker = this;
    Run();
}

} // namespace Tovra::Vexil
