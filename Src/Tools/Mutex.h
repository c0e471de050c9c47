#pragma once

#include <mutex>

namespace Tovra::Vexil {

/// A re-entrant lock.
class CVXMutex {
public:
    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

/// Holds a CVXMutex for its own lifetime.
class [[nodiscard]] CVXAutoMutexLock {
public:
    explicit CVXAutoMutexLock(CVXMutex& mutex) : m_mutex(mutex) { m_mutex.Enter(); }
    ~CVXAutoMutexLock() { m_mutex.Leave(); }
    CVXAutoMutexLock(const CVXAutoMutexLock&) = delete;
    CVXAutoMutexLock& operator=(const CVXAutoMutexLock&) = delete;

private:
    CVXMutex& m_mutex;
};

} // namespace Tovra::Vexil
