#pragma once

#include "Records/IndexInfo.h"
#include "StreamAnalzyer/MPEG-2/TSPacket.h"
#include "Tools/ByteBuffer.h"

namespace Tovra::Vexil {

/// Where a packet lies in its file.
struct TSFilePos {
    int64_t offset;
    /// From here up to the packet, the file holds only whole packets that were taken.
    int64_t runStart;
};

/// Packets as they are, and the file ranges in which they can be found again. A range begins and ends with a logged
/// packet and spans the packets of other PIDs between them, so a frame has more than one only where sync was lost.
struct TSPacketLog {
    CByteBuffer bytes;
    std::vector<VX_POSRANGE> ranges;

    [[nodiscard]] int Add(TSPacket packet, TSFilePos pos)
    {
        if (const int result = bytes.Append(packet.Bytes()); result != kOk)
            return result;
        if (ranges.empty() || ranges.back().end + 1 < pos.runStart)
            ranges.push_back({.start = pos.offset});
        ranges.back().end = pos.offset + kTSPacketSize - 1;
        return kOk;
    }

    void Clear()
    {
        bytes.Reset();
        ranges.clear();
    }
};

} // namespace Tovra::Vexil
