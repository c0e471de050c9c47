/*
 * Returns the kernel's thread id, which is not the pthread_t value.
 */
#include "Os/ThreadId.h"

#include <unistd.h>

namespace Tovra::Os {

int CurrentThreadId()
{
    return gettid();
}

} // namespace Tovra::Os
