#pragma once

#include "StreamAnalzyer/Company/DvrStreamBase.h"
#include "StreamAnalzyer/Company/PictureGatherer.h"
#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

/// XGZT streams: H.264 cut into packets with a 72-byte head and a trailer that can mark a frame as doubtful.
class CXGZTStream : public CDvrStreamBase {
public:
    /// A packet begins with this word twice.
    static constexpr uint32_t kHeadWord = FourCC("AAAA");
    static constexpr int kMagicSize = 8;
    static constexpr int kKindPos = 24;
    /// The low half of a 64-bit field.
    static constexpr int kLengthPos = 64;
    static constexpr int kHeadSize = 72;
    static constexpr int64_t kTrailerSize = 4;

    static constexpr uint32_t kKindVideo = 0;
    static constexpr uint32_t kPlainTrailer = 0xFFFFFFFF;

    CXGZTStream() : CDvrStreamBase(kStreamXGZT, {'A'}) {}

    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override;
    void OnClear() override;

private:
    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    bool SearchNextFrameHead(CLogicData& view, int frameStart, FrameInfo& frame) override;
    void DeliverFrame(FrameInfo& packet, const ExtKXAVIFrameInfo* ext) override;
    void OnParseBegin() override { m_gatherer.FreeDelivered(); }

    void GatherPacket(ByteSpan body);
    int DeliverPicture();

    CPictureGatherer m_gatherer{kStreamXGZT, kEncodeH264};
    bool m_bMarked = false; ///< A trailer has marked the next frame to be delivered.
};

} // namespace Tovra::Vexil
