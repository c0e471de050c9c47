/*
 * Holds the version text that VX_GetVersion returns as it is.
 */
#pragma once

namespace Tovra::Vexil {

constexpr const char* kVersionText = "1.3.44.38502";

} // namespace Tovra::Vexil
