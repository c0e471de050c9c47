#pragma once

#include "Pipeline/FileParseBase.h"
#include "StreamAnalzyer/Company/HikPrivateStream.h"

namespace Tovra::Vexil {

using CHikPrivateFile = CStreamFile<CHikPrivateStream>;

} // namespace Tovra::Vexil
