#pragma once

#include "Tools/ByteBuffer.h"
#include "Tools/FileManipulate.h"

#include <algorithm>

namespace Tovra::Vexil {

/// The size of the reads by which files are walked.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr int kFileBlockSize = 12 * 1024; // So that small inputs cross the ends of blocks too.
#else
constexpr int kFileBlockSize = 256 * 1024; // Small enough to be still in the cache when it is parsed.
#endif

/// A file that is still being recorded outgrows the size that it had at the start.
constexpr int64_t kWholeFile = INT64_MAX;

/// Hands the next `limit` bytes of `file` to `take`, block by block, for as long as that returns true. Each block lives
/// until the next. The end of the file is no failure.
template <class Take>
[[nodiscard]] int ForEachBlock(IFileManipulate& file, int64_t limit, Take take)
{
    CByteBuffer block;
    if (block.Reserve(kFileBlockSize) != kOk)
        return kErrOutOfMemory;

    while (limit > 0) {
        const int64_t count = file.Read(block.GetData(), std::min<int64_t>(limit, kFileBlockSize));
        if (count < 0)
            return kErrFileRead;
        if (count == 0 || !take(ByteSpan(block.GetData(), count)))
            break;
        limit -= count;
    }
    return kOk;
}

} // namespace Tovra::Vexil
