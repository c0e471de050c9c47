#pragma once

#include "Pipeline/FileParseBase.h"
#include "StreamAnalzyer/RawStream/RawH264Stream.h"
#include "StreamAnalzyer/RawStream/RawH265Stream.h"
#include "StreamAnalzyer/RawStream/RawMPEG2Stream.h"
#include "StreamAnalzyer/RawStream/RawMPEG4Stream.h"
#include "StreamAnalzyer/RawStream/RawSvacStream.h"

namespace Tovra::Vexil {

using CRawH264File = CStreamFile<CRawH264Stream>;
using CRawH265File = CStreamFile<CRawH265Stream>;
using CRawMPEG2File = CStreamFile<CRawMPEG2Stream>;
using CRawMPEG4File = CStreamFile<CRawMPEG4Stream>;
using CRawSvacFile = CStreamFile<CRawSvacStream>;

} // namespace Tovra::Vexil
