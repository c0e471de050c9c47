#pragma once

// Formats whose payload has to be extracted hand out one run of memory: the frame as it was received, then its body.

#include "Tools/ByteBuffer.h"

namespace Tovra::Vexil {

/// Points `frame` at a copy of its bytes in `copies`, and its body at what `extract(CByteBuffer&)` appends to them.
/// A failure, or the code of `extract` if that is not kOk, leaves the record as it was.
template <class Extract>
[[nodiscard]] int JoinBody(FrameInfo& frame, CByteBuffer& scratch, CBlockList& copies, Extract extract)
{
    scratch.Reset();
    if (const int result = scratch.Append(frame.Data()); result != kOk)
        return result;
    if (const int result = extract(scratch); result != kOk)
        return result;

    const uint32_t size = scratch.GetLength();
    const uint8_t* bytes = copies.Adopt(scratch);
    if (!bytes)
        return kErrOutOfMemory;
    frame.framedata = bytes;
    frame.SetBody({bytes + frame.framedatalen, bytes + size});
    return kOk;
}

} // namespace Tovra::Vexil
