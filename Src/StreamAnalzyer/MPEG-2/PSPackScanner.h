#pragma once

#include "Pipeline/LogicData.h"

namespace Tovra::Vexil {

/// One pack, as offsets in the whole input.
struct PSPack {
    int64_t start;
    int64_t end; ///< Behind its last byte.
    /// False for the later pieces of a pack.
    bool hasHeader;

    ByteSpan Bytes(CLogicData& view) const { return view.GetSpan(start - view.GetBaseOffset(), end - start); }
};

/// Cuts a program stream into packs by stepping from unit to unit. A pack is complete when the next one's start code
/// has arrived.
class CPSPackScanner {
public:
    /// A pack is given in pieces of whole units once `pieceSize` bytes of it are there.
    explicit CPSPackScanner(int64_t pieceSize = kMaxFrameSize) : m_pieceSize(pieceSize) {}

    /// Empty when the view holds no further pack. `atEnd` says that no more input will come.
    std::optional<PSPack> NextPack(CLogicData& view, bool atEnd);
    /// The offset of the first byte that the view has to keep.
    int64_t FirstUnfinished() const { return m_state == State::SeekingPack ? m_pos : m_packStart; }

private:
    enum class State { SeekingPack, AtPackHeader, InPack };

    bool FindPack(CLogicData& view);
    bool TrySkipPSHeader(CLogicData& view);
    std::optional<uint32_t> FindUnit(CLogicData& view);
    bool TrySkipPESOrSystemHeader(CLogicData& view, uint32_t code, bool atEnd);
    PSPack EndPack(State next);
    std::optional<PSPack> Finish(CLogicData& view);

    int Position(const CLogicData& view) const { return static_cast<int>(m_pos - view.GetBaseOffset()); }

    int64_t m_pieceSize;
    State m_state = State::SeekingPack;
    int64_t m_pos = 0;
    int64_t m_packStart = 0;
    bool m_bHasHeader = false;
};

} // namespace Tovra::Vexil
