#pragma once

#include <cstdint>
#include <fstream>
#include <malloc.h>
#include <stdexcept>
#include <string>

namespace Tovra::Vexil::Testing {

/// How far the resident memory of the process has risen above what it was when the object was made.
class PeakMemory {
public:
    PeakMemory()
    {
        // Free memory that is still resident would be used again unseen.
        malloc_trim(0);
        // proc(5): a 5 resets the high-water mark.
        std::ofstream("/proc/self/clear_refs") << 5;
        m_start = HighWaterMark();
    }

    int64_t Bytes() const { return HighWaterMark() - m_start; }

private:
    static int64_t HighWaterMark()
    {
        std::ifstream status("/proc/self/status");
        for (std::string word; status >> word;) {
            if (int64_t kibibytes = 0; word == "VmHWM:" && status >> kibibytes)
                return kibibytes * 1024;
        }
        throw std::runtime_error("cannot read the resident size");
    }

    int64_t m_start;
};

} // namespace Tovra::Vexil::Testing
