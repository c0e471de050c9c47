#pragma once

#include "Records/Codes.h"

#include <atomic>
#include <exception>

namespace Tovra::Vexil {

class IGetError {
public:
    virtual ~IGetError() = default;
    virtual int GetLastError() const = 0;
};

/// The code of a driver's last failure, shared between threads.
class CError {
public:
    int Get() const { return m_code; }
    void Set(int code) { m_code = code; }

    /// Passes a result through and keeps it if it is a failure.
    int Record(int result)
    {
        if (result != kOk)
            Set(result);
        return result;
    }

private:
    std::atomic<int> m_code{kOk};
};

/// Runs `work`, giving `failure` instead when it throws. All that the library's own code can throw is a standard
/// container's lack of memory.
template <class Work, class Result = int>
auto NoThrow(Work&& work, Result failure = kErrOutOfMemory) -> decltype(work())
{
    try {
        return work();
    } catch (const std::exception&) {
        return failure;
    }
}

} // namespace Tovra::Vexil
