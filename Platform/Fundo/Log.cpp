/*
 * Hands formatted log lines to one sink shared by the process. logFilter checks the level without
 * locking, formats into a stack buffer, and only then takes the mutex to call the sink. setLogSink
 * changes sink, user pointer and level under the same mutex, so it waits for a call running on
 * another thread.
 */
#include "Fundo/Log.h"

#include "Os/ThreadId.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace Tovra::Fundo {
namespace {

constexpr int kSilent = -1;
constexpr int kMaxLineLength = 1024;

std::atomic<int> g_maxLevel{kSilent};
// Recursive, so that a sink may log or replace the sink from within its own call without deadlock.
std::recursive_mutex g_sinkMutex;
LogSink g_sink = nullptr;
void* g_sinkUser = nullptr;

} // namespace

void setLogSink(LogSink sink, void* user, int maxLevel)
{
    const std::lock_guard lock(g_sinkMutex);
    g_sink = sink;
    g_sinkUser = user;
    g_maxLevel = sink ? maxLevel : kSilent;
}

bool isLogEnabled(int level)
{
    return level <= g_maxLevel.load(std::memory_order_relaxed);
}

void logFilter(int level, const char* /*library*/, const char* file, const char* function, int line, const char* module,
               const char* format, ...)
{
    if (!isLogEnabled(level))
        return;

    char text[kMaxLineLength];
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to 1023 characters and still ends in a null.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);

    const std::lock_guard lock(g_sinkMutex);
    // The sink may have been removed since the level was checked.
    if (g_sink)
        g_sink({level, module, file, function, line, text}, g_sinkUser);
}

int CThread::getCurrentThreadID()
{
    return Os::CurrentThreadId();
}

} // namespace Tovra::Fundo
