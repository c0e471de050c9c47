#pragma once

#include "Pipeline/FileAnalzyer.h"
#include "Pipeline/StreamAnalzyer.h"

#include <memory>
#include <string_view>

namespace Tovra::Vexil {

/// Null for a stream type that has no such analyzer.
std::unique_ptr<IStreamAnalzyer> CreateStreamAnalyzer(int streamType);
std::unique_ptr<IFileAnalzyer> CreateFileAnalyzer(int streamType);

/// The listed parse type, which callers rely on even where it differs from what the factories can build.
int GetParseTypeByStreamType(int streamType);

/// The stream type that the object interfaces know by `name`; kStreamUnknown for any other name.
int GetStreamTypeByName(std::string_view name);

} // namespace Tovra::Vexil
