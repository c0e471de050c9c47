/*
 * Keeps a last error code for each thread and one mutex-guarded table of message texts for the
 * whole process; the two are independent, so setting a code stores no text.
 */
#include "Fundo/Error.h"

#include <map>
#include <mutex>

namespace Tovra::Fundo {
namespace {

thread_local int g_lastError = 0;

std::mutex g_messageMutex;
std::map<int, flex_string> g_messages;

} // namespace

void setLastError(int code)
{
    g_lastError = code;
}

int getLastError()
{
    return g_lastError;
}

void setErrorMessage(int code, const flex_string& message)
{
    const std::lock_guard lock(g_messageMutex);
    g_messages[code] = message;
}

flex_string getErrorMessage(int code)
{
    const std::lock_guard lock(g_messageMutex);
    const auto found = g_messages.find(code);
    // The text is copied while the lock is still held, so a later setErrorMessage cannot change
    // what the caller received.
    return found != g_messages.end() ? found->second : flex_string();
}

} // namespace Tovra::Fundo
