#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace Tovra::Os {

/// The machine's calendar time at `seconds` since 1970. Safe to call from any thread.
std::optional<std::tm> LocalTime(int64_t seconds);

} // namespace Tovra::Os
