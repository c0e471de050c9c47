#pragma once

#include "Fundo/Export.h"

namespace Tovra::Fundo {

struct LogLine {
    int level; ///< 2 failures, 3 damaged input, 4 notices, 6 traces.
    const char* module;
    const char* file;
    const char* function;
    int line;
    const char* text;
};

/// Called on the thread that logs, one call at a time. The line is valid during the call only.
using LogSink = void (*)(const LogLine& line, void* user);

/// Sends the lines of `maxLevel` and below to `sink`. Nothing is logged until this is called, or with a null sink.
FUNDO_API void setLogSink(LogSink sink, void* user, int maxLevel);

FUNDO_API bool isLogEnabled(int level);

FUNDO_API void logFilter(int level, const char* library, const char* file, const char* function, int line,
                         const char* module, const char* format, ...) __attribute__((format(printf, 7, 8)));

class FUNDO_API CThread {
public:
    static int getCurrentThreadID();
};

} // namespace Tovra::Fundo
