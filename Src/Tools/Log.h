#pragma once

#include "Fundo/Log.h"

#include <string_view>

namespace Tovra::Vexil {

constexpr int kLogError = 2;   ///< A failure.
constexpr int kLogWarning = 3; ///< Damaged or suspicious input.
constexpr int kLogNotice = 4;
constexpr int kLogTrace = 6;

/// The qualified name inside a compiler's function signature.
class CFunctionName {
public:
    explicit CFunctionName(std::string_view signature);
    const char* Get() const { return m_name; }

private:
    char m_name[160];
};

} // namespace Tovra::Vexil

/// Logs a printf-style line behind the common prefix. A filtered line does not evaluate its arguments.
#define VX_LOG(level, format, ...)                                                                                     \
    do {                                                                                                               \
        if (::Tovra::Fundo::isLogEnabled(level)) [[unlikely]]                                                          \
            ::Tovra::Fundo::logFilter(level, "Unknown", __FILE__,                                                      \
                                      ::Tovra::Vexil::CFunctionName(__PRETTY_FUNCTION__).Get(), __LINE__, "Unknown",   \
                                      "[%s:%d] tid:%d, " format, __FILE__, __LINE__,                                   \
                                      ::Tovra::Fundo::CThread::getCurrentThreadID() __VA_OPT__(, ) __VA_ARGS__);       \
    } while (false)
