#pragma once

#include "Vexil.h"

#include <cstddef>

namespace Tovra::Vexil::Fuzz {

/// Makes a finding of a rule that does not hold.
void Require(bool holds, const char* rule);

/// Reads every byte under the sanitizer's eyes, and gives their hash.
size_t Touch(const void* bytes, size_t length);

/// Touches all that a frame points at, and gives the hash of its body.
size_t TouchFrame(const VX_FRAME_INFO& frame);

/// With logging on, the arguments of every log line are read too.
void SetLogging(bool on);

} // namespace Tovra::Vexil::Fuzz
