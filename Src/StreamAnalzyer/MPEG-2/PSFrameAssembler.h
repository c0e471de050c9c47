#pragma once

#include "ESParse/ESParser.h"
#include "Records/IndexInfo.h"
#include "StreamAnalzyer/MPEG-2/PESParser.h"
#include "StreamAnalzyer/MPEG-2/Pictures.h"
#include "Tools/ByteBuffer.h"

namespace Tovra::Vexil {

using PosRanges = std::span<const VX_POSRANGE>;

/// Private codecs have no header parser; the flags in their PES headers delimit the frames.
constexpr bool IsPrivateVideoCodec(int encodeType)
{
    return encodeType > 36;
}

/// Collects the payloads of video PES packets into frames. A frame of a standard codec is known to be complete, and is
/// delivered, when the next picture begins. That may be inside a packet, which then ends one frame and begins the next,
/// or holds several frames whole.
///
/// The payload of a frame's first packet is borrowed from the caller's bytes and copied only when a second packet comes
/// or the caller lets go of them (KeepBorrowed), so that a frame of one packet that ends in the same bytes is never
/// copied.
class CPSFrameAssembler {
public:
    class ISink {
    public:
        /// `frame` points at its body, which may lie in `body`; then `body` may be taken over. `ranges` are the packets
        /// that the body came from: it begins `lead` bytes into the payload of the first, and may end before the
        /// payload of the last does.
        virtual void OnVideoFrame(FrameInfo& frame, CByteBuffer& body, PosRanges ranges, size_t lead) = 0;

    protected:
        ~ISink() = default;
    };

    explicit CPSFrameAssembler(ISink& sink) : m_sink(sink) {}

    /// Another type than the current one ends the frame being collected.
    void SetEncodeType(int encodeType);
    /// A payload that cannot be framed, for want of a parser or of flags, is dropped. kOk or kErrOutOfMemory.
    [[nodiscard]] int AddPayload(const PESPayloadInfo& payload, const VX_POSRANGE& range);
    /// Marks the frame being collected: one of its packets was unreadable.
    void MarkBroken() { m_bBroken = true; }
    /// Delivers what is collected of a standard codec.
    void Flush();
    /// Forgets the frame being collected.
    void Reset();
    /// Copies what is borrowed: the bytes that the payloads came in are about to go. kOk or kErrOutOfMemory, which
    /// costs the frame being collected.
    [[nodiscard]] int KeepBorrowed();
    /// Where the packets of the frame being collected begin; empty while there are none.
    std::optional<int64_t> FirstPacketStart() const;

private:
    int AddStandardPayload(const PESPayloadInfo& payload, const VX_POSRANGE& range);
    PictureStart FindFirstPicture(ByteSpan payload);
    ByteSpan PictureBytes(ByteSpan payload, ptrdiff_t pos, size_t end) const;
    int EndPictureAt(const PictureStart& start, ByteSpan next);
    int AddPrivatePayload(const PESPayloadInfo& payload, const VX_POSRANGE& range);
    /// Adds the bytes of `payload` from `from` up to `to`.
    int Append(const PESPayloadInfo& payload, size_t from, size_t to, const VX_POSRANGE& range);
    int Collect(ByteSpan payload);
    int CopyBorrowed();
    /// The payloads collected so far, joined.
    ByteSpan Collected() const { return m_borrowed.empty() ? m_frameBuffer.Bytes() : m_borrowed; }
    /// What the frame delivered holds of them.
    ByteSpan Body() const { return Collected().first(Collected().size() - m_nMoved); }
    bool HasPicture(size_t moved = 0);
    bool EndPicture(ByteSpan next, size_t moved = 0);
    FrameInfo Describe();
    void Deliver(FrameInfo& frame);

    ISink& m_sink;
    std::unique_ptr<CESParser> m_pESParser;
    int m_nEncodeType = kEncodeUnknown;

    CByteBuffer m_frameBuffer;
    ByteSpan m_borrowed; ///< The only payload so far, while it is not copied into `m_frameBuffer`.
    std::vector<VX_POSRANGE> m_ranges;
    size_t m_nLead = 0; ///< Of the payload of the first packet, the bytes that belong to the frame before.
    int64_t m_nRangeBytes = 0;
    size_t m_nSearched = 0;        ///< No picture begins before this.
    size_t m_nLastPacketBytes = 0; ///< What the frame holds of the last packet, which are the end of its payload.
    size_t m_nLastPayloadSize = 0;
    size_t m_nMoved = 0; ///< The end of what is collected that the next frame begins with.
    CByteBuffer m_joint; ///< The end of the last payload and the one being added, when a unit may lie across them.
    size_t m_nJointBefore = 0; ///< Of `m_joint`, the bytes of the last payload; 0 when it is not in use.
    CByteBuffer m_carry;       ///< What the next frame begins with of the last packet, while the frame before goes.
    bool m_bHasPicture = false;
    bool m_bHoldsField = false;
    bool m_bBroken = false;
    bool m_bDiscarding = false; ///< The frame was given up; its other packets go with it.
};

} // namespace Tovra::Vexil
