#include "Checks.h"

#include "Fundo/Log.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Tovra::Vexil::Fuzz {

void Require(bool holds, const char* rule)
{
    if (holds)
        return;
    std::fprintf(stderr, "ERROR: broken rule: %s\n", rule);
    std::abort();
}

size_t Touch(const void* bytes, size_t length)
{
    Require(bytes || length == 0, "a length comes with a pointer");
    // The sanitizer checks the copy; it cannot see into the standard library's hash function.
    return length == 0 ? 0 : std::hash<std::string>()(std::string(static_cast<const char*>(bytes), length));
}

size_t TouchFrame(const VX_FRAME_INFO& frame)
{
    // A damaged frame may tell how many bytes were passed over without pointing at them.
    const bool sound = frame.valid == VX_STATUS_OK;
    Touch(frame.framedata, sound || frame.framedata ? frame.framedatalen : 0);
    Touch(frame.auxdata, frame.auxdatalen);
    Touch(frame.digtalsignatureencdecptr, frame.digtalsignatureencdeclen);
    Touch(frame.tagB0data, frame.tagB0len);
    Touch(frame.tagB1data, frame.tagB1len);
    return Touch(frame.framebody, sound || frame.framebody ? frame.framebodylen : 0);
}

void SetLogging(bool on)
{
    const Fundo::LogSink discard = [](const Fundo::LogLine&, void*) {};
    Fundo::setLogSink(on ? discard : nullptr, nullptr, INT_MAX);
}

} // namespace Tovra::Vexil::Fuzz
