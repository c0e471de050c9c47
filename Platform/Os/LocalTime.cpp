/*
 * Converts seconds to local calendar time with the reentrant localtime_r, giving an empty result
 * when that fails.
 */
#include "Os/LocalTime.h"

namespace Tovra::Os {

std::optional<std::tm> LocalTime(int64_t seconds)
{
    const std::time_t time = seconds;
    std::tm local{};
    if (!localtime_r(&time, &local))
        return std::nullopt;
    return local;
}

} // namespace Tovra::Os
