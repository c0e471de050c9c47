#pragma once

#include "ESParse/H264ESParser.h"
#include "Pipeline/FrameHelper.h"
#include "Pipeline/StreamAnalzyer.h"

namespace Tovra::Vexil {

/// Puts H.264 frames together for the formats whose packets are smaller than a frame.
class CPictureGatherer {
public:
    CPictureGatherer(int streamType, int encodeType) : m_nStreamType(streamType), m_nEncodeType(encodeType) {}

    bool HasPicture() const { return m_bHasPicture; }
    /// Whether `piece` belongs to the frame after the gathered one.
    bool IsEndedBy(ByteSpan piece) { return (m_bHasPicture || m_bDropped) && m_h264Parser.IsFrameStart(piece); }

    /// A frame that outgrows kMaxFrameSize or the memory is dropped, with the pieces that it still gets.
    [[nodiscard]] int Append(ByteSpan piece);
    /// Completes `frame` from what is gathered, if anything is, delivers it, and begins the next frame.
    [[nodiscard]] int Deliver(IFrameCallBack& sink, FrameInfo frame = {});
    /// Ends the life of the delivered frames.
    void FreeDelivered() { m_blockList.FreeAll(); }
    /// Forgets what is gathered.
    void Reset();

private:
    void Drop();

    const int m_nStreamType;
    const int m_nEncodeType;
    CH264ESParser m_h264Parser;
    CFrameHelper m_helper;
    CByteBuffer m_frame;
    CBlockList m_blockList;
    bool m_bHasPicture = false;
    bool m_bDropped = false;
};

} // namespace Tovra::Vexil
