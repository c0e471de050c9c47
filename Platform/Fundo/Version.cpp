/*
 * Logs a version record as one line, the three numbers and the build joined by dots.
 */
#include "Fundo/Version.h"

#include "Fundo/Log.h"

namespace Tovra::Fundo {

void CVersion::print() const
{
    constexpr int kNotice = 4;
    logFilter(kNotice, name, __FILE__, __func__, __LINE__, name, "%s %d.%d.%d.%s, %s", name, major, minor, revision,
              build, date);
}

} // namespace Tovra::Fundo
