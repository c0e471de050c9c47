#pragma once

#include "Records/FrameInfo.h"

#include <array>
#include <optional>
#include <string_view>

namespace Tovra::Vexil {

/// The bytes from one position of a stream on. A read beyond them fails and notes how many it would have needed.
class CCandidate {
public:
    /// At least four bytes.
    CCandidate(ByteSpan bytes, int64_t offset) : m_bytes(bytes), m_offset(offset) {}

    uint32_t Window() const;
    /// In the whole stream.
    int64_t Offset() const { return m_offset; }
    /// How many bytes would let a failed read succeed; 0 when none failed that is worth waiting for.
    int64_t Needed() const { return m_needed; }
    /// What a probe that waits for bytes answers if the stream ends before they come.
    int TypeAtEnd() const { return m_typeAtEnd; }
    void SetTypeAtEnd(int type) { m_typeAtEnd = type; }

    const uint8_t* At(int64_t pos, int length);
    std::optional<uint8_t> Byte(int64_t pos);
    std::optional<uint32_t> BE32(int64_t pos);
    std::optional<uint32_t> LE32(int64_t pos);
    bool Matches(int64_t pos, std::string_view text);

private:
    ByteSpan m_bytes;
    int64_t m_offset;
    int64_t m_needed = 0;
    int m_typeAtEnd = kStreamUnknown;
};

/// The tests for the magic words of all containers. Those that a payload can imitate have to recur.
class CFormatProbes {
public:
    /// Whether any probe cares for a window that begins with `byte`.
    static bool IsLeadByte(uint8_t byte) { return kLeadBytes[byte]; }
    /// Whether the window begins a container whose payload is another container.
    static bool IsWrapperHead(uint32_t window);
    /// Whether a probe has read a plausible head there and waits for the one that its length leads to.
    bool AwaitsNextHead(const CCandidate& candidate);

    // Both give a stream type or kStreamUnknown.
    /// Counts a window that is recognised by recurring; once for each position.
    int Count(uint32_t window);
    /// Tests what follows the window; again for a position as long as the candidate needed more bytes.
    int Confirm(CCandidate& candidate);

    /// How many signs of some container have been counted.
    int64_t Hints() const { return m_hints; }
    /// Whether ADTS frames have followed each other up to `end`, the offset at which the data ends.
    bool EndsInAdtsRun(int64_t end) const;

private:
    static const std::array<bool, 256> kLeadBytes;

    int Recur(int& counter, int times, int streamType);
    int ConfirmStartCode(CCandidate& candidate);
    int ConfirmProgramStream(CCandidate& candidate);
    int ConfirmAdts(CCandidate& candidate);

    int m_nDvrCount = 0;
    int m_nJvsCount = 0;
    int m_nH3cCount = 0;
    int m_nKXOldF2Count = 0;
    int m_nKXPTCount = 0;
    int m_nDaliCount = 0;
    int m_nLvffCount = 0;
    int m_nPu80Count = 0;
    int m_nStarCount = 0;
    int m_nMp4Count = 0;
    int m_nKXOldF0Count = 0;
    int m_nStarExCount = 0;
    int64_t m_hints = 0;
    std::optional<int64_t> m_firstPsLink; ///< The first unit that led straight to another.
    bool m_bPesAwaited = false;
    int64_t m_nAdtsCount = 0;
    int64_t m_adtsRunStart = 0;
    int64_t m_adtsRunEnd = 0;
};

} // namespace Tovra::Vexil
