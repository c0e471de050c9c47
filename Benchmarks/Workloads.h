#pragma once

// The work that is timed. Each function but DetectFile gives the number of bytes that reached its caller.

#include <cstdint>
#include <span>
#include <string>

namespace Tovra::Vexil::Bench {

/// The floor: `read` in blocks of 1 MiB.
int64_t ReadLoop(const std::string& path);

/// The yardstick for public formats: an `av_read_frame` loop.
int64_t DemuxWithLibavformat(const std::string& path);

/// Detection alone, as VX_GetFileStreamType does it on a handle that has only opened the file. Gives the type.
int DetectFile(const std::string& path);

/// The file road, with detection.
int64_t ParseFile(const std::string& path);

/// The stream road, with detection.
int64_t ParseStream(std::span<const uint8_t> bytes, size_t chunkSize);

} // namespace Tovra::Vexil::Bench
