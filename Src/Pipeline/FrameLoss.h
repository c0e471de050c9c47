#pragma once

#include "Records/Codes.h"
#include "Tools/Log.h"

#include <utility>

namespace Tovra::Vexil {

/// For a frame that is given up at kMaxFrameSize. A macro, so that the line names the analyzer.
#define VX_LOG_ENDLESS_FRAME() VX_LOG(kLogWarning, "frame has no end within %d bytes, dropped\n", kMaxFrameSize)

/// Keeps a failure that costs only some frames, so that the scan can go on and report it at the end of the call.
class CDeferredError {
public:
    /// Replaces an earlier failure, unless `result` is kOk.
    void Note(int result)
    {
        if (result != kOk)
            m_error = result;
    }

    /// Gives the failure and forgets it; `otherwise` when there was none.
    [[nodiscard]] int Take(int otherwise = kOk) { return m_error != kOk ? std::exchange(m_error, kOk) : otherwise; }

private:
    int m_error = kOk;
};

} // namespace Tovra::Vexil
