#pragma once

namespace Tovra::Os {

/// The number by which the system's tools know the calling thread.
int CurrentThreadId();

} // namespace Tovra::Os
