#pragma once

#include <algorithm>
#include <optional>

namespace Tovra::Vexil {

/// What taking a candidate of a scan came to. Two plain words, so that a step taken inline is kept in registers:
/// built from an optional, a step lands on the stack in pieces that are loaded back whole, which stalls every frame.
class ScanStep {
public:
    /// The candidate needs more input.
    constexpr ScanStep() = default;
    /// `next` is where the scan goes on, or nothing while the candidate needs more input. A step that does not
    /// `settle` was a candidate that was none after all: it settles nothing about an earlier one that is unfinished.
    constexpr ScanStep(std::optional<int> next, bool settles = true) // NOLINT(google-explicit-constructor)
        : m_nNext(next.value_or(0)), m_bHasNext(next.has_value()), m_bSettles(settles)
    {}

    constexpr bool HasNext() const { return m_bHasNext; }
    constexpr int Next() const { return m_nNext; }
    constexpr bool Settles() const { return m_bSettles; }

private:
    int m_nNext = 0;
    bool m_bHasNext = false;
    bool m_bSettles = true;
};

/// Where a scan stopped.
struct ScanEnd {
    /// Behind what was taken last, or where a pass over went on.
    int pos;
    /// The first candidate that needs more input and that nothing behind it settled.
    std::optional<int> unfinished;
    /// The candidate that needs more input and ended the scan.
    std::optional<int> stoppedAt;

    /// Where the next call begins: at the unfinished candidate, or else with the last `keep` bytes, which may begin
    /// one.
    int Resume(int size, int keep) const { return unfinished.value_or(std::max(pos, size - keep)); }
    /// As Resume, for a scan that begins again where it stopped rather than at the first unfinished candidate.
    int Stop(int size, int keep) const { return stoppedAt.value_or(std::max(pos, size - keep)); }
};

/// The loop of the analyzers that scan their input: find a candidate from `pos` on, take it, and go on behind it. A
/// candidate that needs more input ends the scan; at a flush, `passOver` may name where the search goes on instead, so
/// that a damaged length near the end does not hide what follows it.
template <class Find, class Take, class PassOver>
ScanEnd RunScan(int pos, bool flushing, Find find, Take take, PassOver passOver)
{
    ScanEnd end{pos, std::nullopt, std::nullopt};
    while (const std::optional<int> candidate = find(end.pos)) {
        const ScanStep step = take(*candidate);
        if (step.HasNext()) {
            end.pos = step.Next();
            if (step.Settles())
                end.unfinished.reset();
            continue;
        }
        end.unfinished = end.unfinished.value_or(*candidate);
        const std::optional<int> next = flushing ? std::optional<int>(passOver(*candidate)) : std::nullopt;
        if (!next) {
            end.stoppedAt = *candidate;
            break;
        }
        end.pos = *next;
    }
    return end;
}

/// For the scans that stop at the first candidate that needs more input, flush or not.
constexpr std::optional<int> NoPassOver(int /*candidate*/)
{
    return std::nullopt;
}

} // namespace Tovra::Vexil
