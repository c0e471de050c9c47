#pragma once

#include "Driver/LeadPairs.h"
#include "Records/FrameInfo.h"
#include "Tools/ByteOrder.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace Tovra::Vexil {

/// The bytes from one position of a stream on. A read beyond them fails and notes how many it would have needed.
class CCandidate {
public:
    /// At least four bytes.
    CCandidate(ByteSpan bytes, int64_t offset) : m_bytes(bytes), m_offset(offset) {}

    uint32_t Window() const { return LoadBE32(m_bytes.data()); }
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

/// The start codes, and three zero bytes before any byte but 0 and 1, which tell raw video codecs apart.
constexpr WordRange kTalliedWords{0x00000002, 0x000001FF};

/// The tests for the magic words of all containers. Those that a payload can imitate have to recur.
class CFormatProbes {
public:
    /// What the probes remember from one position to the next.
    struct Memory {
        /// Room for the counts of the recurring words, of which some share one.
        static constexpr size_t kMaxCounts = 16;

        std::array<int, kMaxCounts> counts{};
        int kxAudioFrames = 0;
        int starExHeads = 0;
        int64_t hints = 0;
        std::optional<int64_t> firstPsLink; ///< The first unit that led straight to another.
        int64_t adtsFrames = 0;
        int64_t adtsRunStart = 0;
        int64_t adtsRunEnd = 0;
    };

    /// Every window that some probe acts on.
    static std::span<const WordRange> Words();
    /// The first position in [from, end) where a window may begin that a probe acts on, or a start code; `end` when
    /// there is none. The bytes hold at least `end` + 1.
    static size_t FindCandidate(ByteSpan bytes, size_t from, size_t end);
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
    int64_t Hints() const { return m_memory.hints; }
    /// Whether ADTS frames have followed each other up to `end`, the offset at which the data ends.
    bool EndsInAdtsRun(int64_t end) const;

private:
    Memory m_memory;
    bool m_bPesAwaited = false;
};

} // namespace Tovra::Vexil
