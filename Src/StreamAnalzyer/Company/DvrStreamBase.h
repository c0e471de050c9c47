#pragma once

#include "ESParse/ESParser.h"
#include "Pipeline/FrameHelper.h"
#include "Pipeline/StreamParseBase.h"

#include <memory>

namespace Tovra::Vexil {

/// What the recorder formats share whose frames are a fixed head and a payload. A format's BuildFrame reads its head,
/// cuts the frame, has the picture read, and adds what its head knows better.
class CDvrStreamBase : public CStreamParseBase, protected CFrameHelper {
public:
    int GetStreamType() const final { return m_nStreamType; }

protected:
    /// These formats have no checksums: only a head right behind a frame vouches for its length.
    enum class EndCheck {
        None,
        /// Only a flush lets a frame out before the word behind it is there, so that where the input happens to be
        /// cut does not decide whether a length is believed.
        Awaited,
    };

    CDvrStreamBase(int streamType, std::initializer_list<uint8_t> leadBytes);

    // The two cuts give the record its stream type and its bytes, and need more input while those are not all there.

    /// A `bodySize` that is impossible or fails the check makes the frame damaged.
    FrameOutcome CutFrame(CLogicData& view, int pos, int headSize, int64_t bodySize, FrameInfo& frame,
                          EndCheck check = EndCheck::Awaited);
    /// For a head without a length: the frame runs to the next head, or at a flush to the end of the input.
    FrameOutcome CutAtNextHead(CLogicData& view, int pos, int headSize, FrameInfo& frame);
    /// Cuts the frame behind the head at `pos`, whose body size `bodySize(head)` reads, and has `describe(head)` fill
    /// in the record once the frame's bytes are there.
    template <class BodySize, class Describe>
    FrameOutcome CutFrame(CLogicData& view, int pos, int headSize, FrameInfo& frame, BodySize bodySize,
                          Describe describe)
    {
        const uint8_t* head = view.GetData(pos, headSize);
        if (!head)
            return FrameOutcome::NeedsInput();
        const FrameOutcome cut = CutFrame(view, pos, headSize, bodySize(head), frame);
        if (!cut.NeedsMoreInput())
            describe(head);
        return cut;
    }
    /// Has a packet of no known kind delivered, up to the next head.
    FrameOutcome MarkUnknownPacket(FrameInfo& frame) const;

    bool HasCodec() const { return m_pParser != nullptr; }
    void SetCodec(int encodeType);
    /// Makes `frame` the next video frame and describes it from its body. Unless the codec is set, the first body
    /// that looks like MPEG-4 or H.264 settles it for good.
    void ReadPicture(FrameInfo& frame);
    static void SetNarrowbandAudio(FrameInfo& frame);

    void DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;
    bool SearchNextFrameHead(CLogicData& view, int frameStart, FrameInfo& frame) override;
    /// The `framebodylen` of a frame that ran to the next head, once its `framedatalen` has been measured.
    virtual uint32_t GetDamagedBodySize(const FrameInfo& /*frame*/) const { return 0; }

private:
    void ProbeCodec(ByteSpan body);

    const int m_nStreamType;
    std::unique_ptr<CESParser> m_pParser;
    int m_nEncodeType = kEncodeUnknown;
};

} // namespace Tovra::Vexil
