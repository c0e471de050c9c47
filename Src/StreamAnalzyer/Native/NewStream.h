#pragma once

#include "StreamAnalzyer/Native/KXOldSubStream.h"

#include <array>

namespace Tovra::Vexil {

/// The recorders that write New agree on the heads 0x1FA to 0x1FD, but not on which begin key frames, nor on the sizes.
struct NewVariant {
    bool keyHeadsAreOdd;
    uint32_t keyHeaderSize;
    uint32_t predictedHeaderSize;

    constexpr bool IsKeyHead(uint32_t head) const { return (head % 2 != 0) == keyHeadsAreOdd; }
    constexpr uint32_t HeaderSize(uint32_t head) const { return IsKeyHead(head) ? keyHeaderSize : predictedHeaderSize; }
    /// Of the 24-bit payload length.
    constexpr int LengthPos(uint32_t head) const { return IsKeyHead(head) ? 12 : 4; }
};

/// In the order in which they are tried.
constexpr std::array<NewVariant, 3> kNewVariants{{{true, 16, 8}, {false, 16, 8}, {true, 20, 12}}};

/// Whether a word can begin a video payload: a start code, or zeros ahead of one.
constexpr bool MarksNewPayload(uint32_t word)
{
    return word <= 1 || word >> 8 == 1;
}

/// New: video whose key-frame headers state size, rate and time, with audio and data frames between the pictures.
class CNewStream final : public CKXOldSubStream {
public:
    explicit CNewStream(const NewVariant& variant) : m_variant(variant) {}

    int GetStreamType() const override { return kStreamNew; }

private:
    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    void DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;

    FrameOutcome BuildVideoFrame(CLogicData& view, int pos, uint32_t head, FrameInfo& frame);
    FrameOutcome BuildDataFrame(CLogicData& view, int pos, FrameInfo& frame);

    const NewVariant m_variant;
};

} // namespace Tovra::Vexil
