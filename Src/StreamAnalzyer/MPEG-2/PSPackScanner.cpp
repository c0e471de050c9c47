/*
 * Walks a program stream that arrives in growing views and cuts it into packs. A call first seeks
 * a pack start code, then steps over the pack header, then goes from unit to unit until the next
 * pack, the piece size or the end of the input closes the piece. The state and position live
 * between calls, so a step that lacks bytes is tried again with a longer view. Positions are
 * offsets in the whole input, which stay valid when the view's front is consumed.
 */
#include "StreamAnalzyer/MPEG-2/PSPackScanner.h"

#include "ESParse/StartCode.h"
#include "StreamAnalzyer/MPEG-2/PESParser.h"
#include "StreamAnalzyer/MPEG-2/PSSyntax.h"
#include "Tools/Log.h"

namespace Tovra::Vexil {
namespace {

bool MayFollowUnit(uint32_t code)
{
    return IsPSUnitCode(code) || code == kProgramEndCode;
}

size_t FindUnitCode(ByteSpan bytes)
{
    for (const ESUnit unit : ESUnits(bytes)) {
        if (IsPSUnitCode(StartCodeWord(unit.code)))
            return unit.pos;
    }
    return bytes.size();
}

/// Where a search that found nothing goes on: the last bytes may begin a start code.
int ResumePosition(const CLogicData& view, int from)
{
    // The maximum keeps the position from moving backwards when fewer bytes than a start code are
    // left behind `from`.
    return std::max(from, view.GetSize() - static_cast<int>(kStartCodeSize));
}

} // namespace

std::optional<PSPack> CPSPackScanner::NextPack(CLogicData& view, bool atEnd)
{
    if (m_state == State::SeekingPack && !FindPack(view))
        return std::nullopt;
    if (m_state == State::AtPackHeader && !TrySkipPSHeader(view))
        return atEnd ? Finish(view) : std::nullopt;

    while (const auto code = FindUnit(view)) {
        if (code == kPackStartCode)
            return EndPack(State::AtPackHeader);
        // Tested only between units, so a piece may exceed the limit: with a size of 1000 and
        // units of 600 bytes, it ends after 1200.
        if (m_pos - m_packStart >= m_pieceSize)
            return EndPack(State::InPack);
        if (!TrySkipPESOrSystemHeader(view, *code, atEnd))
            break;
    }
    if (atEnd)
        return Finish(view);
    // Bytes without any unit code move the position too, and this bounds how long a pack can grow
    // while they are searched.
    return m_pos - m_packStart > kMaxFrameSize ? std::optional(EndPack(State::InPack)) : std::nullopt;
}

bool CPSPackScanner::FindPack(CLogicData& view)
{
    // An owner may have finished any amount of input before it hands the view over.
    m_pos = std::max(m_pos, view.GetBaseOffset());
    const int from = Position(view);
    const auto pos = view.Find(from, kPESCodeSize, FindPackStart);
    m_pos = m_packStart = view.GetBaseOffset() + pos.value_or(ResumePosition(view, from));
    if (pos)
        m_state = State::AtPackHeader;
    return pos.has_value();
}

bool CPSPackScanner::TrySkipPSHeader(CLogicData& view)
{
    const ByteSpan header = view.GetSpan(Position(view), kPackHeaderSize);
    if (header.empty())
        return false;
    const auto length = static_cast<int>(PackHeaderLength(header));
    // The header is left only when the code behind it is visible. With 3 in the low bits of its
    // last fixed byte it is 17 bytes long, and bytes 17 to 20 must be there.
    const auto next = view.GetBE32(Position(view) + length);
    if (!next)
        return false;
    if (!MayFollowUnit(*next))
        VX_LOG(kLogError, "After PS Header is not a Valid ID, MAYBE some wrong in data.\n");
    m_pos += length;
    m_bHasHeader = true;
    m_state = State::InPack;
    return true;
}

std::optional<uint32_t> CPSPackScanner::FindUnit(CLogicData& view)
{
    const int from = Position(view);
    // Units normally adjoin, so the search runs only after damage. Bytes it passes over stay in
    // the pack, because m_packStart does not move.
    if (const auto code = view.GetBE32(from); code && IsPSUnitCode(*code))
        return code;
    const auto pos = view.Find(from, kPESCodeSize, FindUnitCode);
    m_pos = view.GetBaseOffset() + pos.value_or(ResumePosition(view, from));
    return pos ? view.GetBE32(*pos) : std::nullopt;
}

/// A packet's length is believed when another unit follows it; otherwise the next one is sought inside the packet.
bool CPSPackScanner::TrySkipPESOrSystemHeader(CLogicData& view, uint32_t code, bool atEnd)
{
    const ByteSpan prefix = view.GetSpan(Position(view), kPESPrefixSize);
    if (prefix.empty())
        return false;
    const auto length = static_cast<int>(DeclaredPESLength(prefix.first<kPESPrefixSize>()));
    bool believed = view.HasRange(Position(view), length);
    const auto next = view.GetBE32(Position(view) + length);
    // At the end no further unit can confirm the length, so it is enough that the packet fits in
    // the view.
    if (!next && !atEnd)
        return false;
    if (next && !MayFollowUnit(*next)) {
        VX_LOG(kLogError, "After PES(or System header) is not a Valid ID, MAYBE some wrong in data.\n");
        believed = code == kSystemHeaderCode || code == kStreamMapCode;
    }
    m_pos += believed ? length : static_cast<int>(kPESPrefixSize);
    return true;
}

PSPack CPSPackScanner::EndPack(State next)
{
    const PSPack pack{m_packStart, m_pos, m_bHasHeader};
    m_packStart = m_pos;
    m_bHasHeader = false;
    m_state = next;
    return pack;
}

std::optional<PSPack> CPSPackScanner::Finish(CLogicData& view)
{
    m_pos = view.GetBaseOffset() + view.GetSize();
    // Read before EndPack overwrites the state. A pack whose header was never passed is dropped.
    const bool hasUnits = m_state == State::InPack;
    const PSPack pack = EndPack(State::SeekingPack);
    return hasUnits ? std::optional(pack) : std::nullopt;
}

} // namespace Tovra::Vexil
