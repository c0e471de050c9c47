#pragma once

#include "Records/FrameInfo.h"

namespace Tovra::Vexil {

/// What a head came to, and so where the scan goes on. "Needs more input", "damaged" and "not supported" are three
/// outcomes: the first waits for more bytes; the other two are delivered with kStatusBadLength, as far as the next
/// head.
class FrameOutcome {
public:
    enum class Kind : uint8_t {
        Frame,
        NeedsInput,
        Damaged,
        Unsupported,
        Skip,
        NotAHead,
    };

    /// The records hold a frame, of whatever status. It is delivered, and its `framedatalen` says where the scan goes
    /// on.
    static constexpr FrameOutcome Frame() { return FrameOutcome(Kind::Frame); }
    /// The head is asked again, with more input, on the next call; nothing may have changed.
    static constexpr FrameOutcome NeedsInput() { return FrameOutcome(Kind::NeedsInput); }
    /// The head does not vouch for the length of its frame, which therefore runs to the next head.
    static FrameOutcome Damaged(FrameInfo& frame)
    {
        frame.valid = kStatusBadLength;
        return FrameOutcome(Kind::Damaged);
    }
    /// A packet of a kind that the format does not know. It runs to the next head, and is delivered as damaged, so that
    /// its bytes are not lost without a word.
    static FrameOutcome Unsupported(FrameInfo& frame)
    {
        frame.valid = kStatusBadLength;
        return FrameOutcome(Kind::Unsupported);
    }
    /// Bytes that the format has taken, or knows to make no frame: nothing is delivered for them now, and the scan goes
    /// on `size` bytes further.
    static constexpr FrameOutcome Skip(int size) { return FrameOutcome(Kind::Skip, size); }
    /// What looked like a head is none; the search goes on at its next byte.
    static constexpr FrameOutcome NotAHead() { return FrameOutcome(Kind::NotAHead, 1); }

    constexpr Kind GetKind() const { return m_kind; }
    constexpr bool NeedsMoreInput() const { return m_kind == Kind::NeedsInput; }
    /// Damaged or unsupported: the frame's length is that to the next head.
    constexpr bool RunsToNextHead() const { return m_kind == Kind::Damaged || m_kind == Kind::Unsupported; }
    /// How far a Skip or NotAHead goes.
    constexpr int Size() const { return m_nSize; }

private:
    constexpr explicit FrameOutcome(Kind kind, int size = 0) : m_kind(kind), m_nSize(size) {}

    Kind m_kind;
    int m_nSize;
};

} // namespace Tovra::Vexil
