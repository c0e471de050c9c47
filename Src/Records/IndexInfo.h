#pragma once

#include "Records/FrameInfo.h"

namespace Tovra::Vexil {

using IndexInfo = VX_INDEX_INFO;
using FileInfo = VX_FILE_INFO;

static_assert(sizeof(IndexInfo) == 80 && offsetof(IndexInfo, fileoffset) == 8 && offsetof(IndexInfo, fileindex) == 16);
static_assert(sizeof(FileInfo) == 128 && offsetof(FileInfo, fileduration) == 8 &&
              offsetof(FileInfo, maxframesize) == 28);

struct FileIndexInfo {
    IndexInfo index;
    FrameInfo frame;
};

/// An inclusive range of file offsets; -1 is "not set".
struct VX_POSRANGE {
    int64_t start = -1;
    int64_t middle = -1; ///< Program streams: the first byte of the PES packet that holds the range.
    int64_t end = -1;
};

} // namespace Tovra::Vexil
