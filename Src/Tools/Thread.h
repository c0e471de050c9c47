#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace Tovra::Vexil {

/// An object with one worker thread. A derived class makes Run end and calls Stop in its own destructor.
class CVXThread {
public:
    virtual ~CVXThread() { Stop(); }

    /// False when no thread can be created, or when the last one has not been stopped.
    bool Start();
    /// Waits for Run to return; it does not ask it to. On the worker itself it does nothing.
    void Stop();
    /// True from Start until Stop is called, whether or not Run has returned.
    bool IsRunning() const { return m_running; }
    /// True on this object's worker.
    bool IsCurrentThread() const;

protected:
    virtual void Run() = 0;

private:
    void ThreadProc();

    std::mutex m_threadMutex;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
};

} // namespace Tovra::Vexil
