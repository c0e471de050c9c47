/*
 * Joins pieces of H.264 into whole frames. Append collects the bytes and notes when they hold a
 * picture; Deliver moves them into the block list, completes the frame and passes it to the sink.
 * A frame that can't be kept puts the object in a dropped state, in which Append ignores its input
 * until Deliver or Reset ends it.
 */
#include "StreamAnalzyer/Company/PictureGatherer.h"

#include "ESParse/StartCode.h"
#include "Pipeline/FrameLoss.h"
#include "Tools/Log.h"

namespace Tovra::Vexil {

int CPictureGatherer::Append(ByteSpan piece)
{
    if (m_bDropped)
        return kOk;
    const size_t length = m_frame.GetLength();
    if (length + piece.size() > kMaxFrameSize) {
        VX_LOG_ENDLESS_FRAME();
        Drop();
        return kOk;
    }
    if (const int result = m_frame.Append(piece); result != kOk) {
        Drop();
        return result;
    }

    // A start code may straddle two pieces.
    if (!m_bHasPicture)
        m_bHasPicture = m_h264Parser.HasPicture(m_frame.Bytes().subspan(length - std::min(length, kStartCodeSize)));
    return kOk;
}

int CPictureGatherer::Deliver(IFrameCallBack& sink, FrameInfo frame)
{
    const uint32_t length = m_frame.GetLength();
    const uint8_t* bytes = m_blockList.Adopt(m_frame);
    // Runs before the early returns, so that a dropped frame, whose length is 0, also ends its
    // dropped state here.
    Reset();
    if (length == 0)
        return kOk;
    if (!bytes) {
        VX_LOG(kLogError, "CLinkedBuffer.InsertBuffer failed!\n");
        return kErrOutOfMemory;
    }

    frame.SetData({bytes, length});
    frame.SetBody(frame.Data());
    frame.streamtype = m_nStreamType;
    frame.frametype = kFrameVideo;
    frame.encodetype = m_nEncodeType;
    frame.deinterlace = kDeinterlaceUnknown;
    frame.frameseq = m_helper.NextVideoFrameSeq();
    m_h264Parser.Parse(frame.Body(), frame);
    sink.OnFrame(frame, nullptr);
    return kOk;
}

void CPictureGatherer::Reset()
{
    m_frame.Reset();
    m_bHasPicture = false;
    m_bDropped = false;
}

void CPictureGatherer::Drop()
{
    // Reset clears m_bDropped as well, so the flag has to be set after it.
    Reset();
    m_bDropped = true;
}

} // namespace Tovra::Vexil
