/*
 * Reads the sample tables of a track where they lie: Parse bounds the entries and keeps a view of
 * them, and later calls decode them one after the other. ReadEntries does the bounding for listed
 * entries and hands out whole entries only, so the cursors need no further size checks of their
 * own. Since nothing is copied, the moov bytes have to outlive these objects.
 */
#include "FileAnalzyer/MP4/SampleTables.h"

#include "Tools/Log.h"

#include <algorithm>

namespace Tovra::Vexil {
namespace {

/// The end of a table's own fields within its body. The last of them is always the entry count.
constexpr size_t kTableHeadSize = kVersionAndFlagsSize + 4;
// A uniform sample size stands in front of the count here, hence 8 bytes instead of 4.
constexpr size_t kStszHeadSize = kVersionAndFlagsSize + 8;

// The third field, the sample description index, is stepped over but not read.
constexpr size_t kStscEntrySize = 12;
constexpr size_t kStscSamplesOffset = 4;
constexpr size_t kSttsEntrySize = 8;

/// A run of chunks that hold the same number of samples each; it lasts until the first chunk of the next.
struct StscEntry {
    uint32_t firstChunk;
    uint32_t samplesPerChunk;
};

StscEntry ReadStscEntry(std::span<const uint8_t, kStscEntrySize> entry)
{
    return {LoadBE32(entry.data()), LoadBE32(&entry[kStscSamplesOffset])};
}

/// The entries of a table, never more than its box holds. Empty for a count that not even the parent could hold.
std::optional<ByteSpan> ReadEntries(const Box& box, size_t headSize, size_t entrySize, const char* errorText)
{
    const ByteSpan body = box.Body();
    if (body.size() < headSize)
        return std::nullopt;
    const size_t fitting = (body.size() - headSize) / entrySize;
    // The count is the last field of the head. For a cut box it is not consulted, and as many
    // entries are taken as fit.
    const size_t count = box.IsCut() ? fitting : LoadBE32(&body[headSize - sizeof(uint32_t)]);
    // Only a count beyond the parent's bytes is an error. One that merely exceeds its own box is
    // trimmed below: a count of 12 in a box with room for 10 gives 10 entries if the parent could
    // hold 12.
    if (count > (box.behind.size() - headSize) / entrySize) {
        VX_LOG(kLogError, "%s\xA3\xA1\n", errorText);
        return std::nullopt;
    }
    return body.subspan(headSize, std::min(count, fitting) * entrySize);
}

} // namespace

bool CStcoBox::Parse(const Box& box)
{
    // This only logs; ReadEntries then refuses the same short body.
    if (box.Body().size() < kTableHeadSize)
        VX_LOG(kLogWarning, "Stco has no enough data. %d \n", static_cast<int>(kBoxHeaderSize + box.Body().size()));
    m_entrySize = box.type == FourCC("co64") ? sizeof(uint64_t) : sizeof(uint32_t);
    const auto entries = ReadEntries(box, kTableHeadSize, m_entrySize, "stco box error");
    m_lsEntry = CByteReader(entries.value_or(ByteSpan()));
    return entries.has_value();
}

std::optional<uint64_t> CStcoBox::GetCurItem()
{
    if (const uint8_t* entry = m_lsEntry.Take(m_entrySize))
        return m_entrySize == sizeof(uint64_t) ? LoadBE64(entry) : LoadBE32(entry);
    const auto count = static_cast<int>(m_lsEntry.Position() / m_entrySize);
    VX_LOG(kLogTrace, "Stco end nIndex = %d, EntryCount = %d\n", count, count);
    return std::nullopt;
}

bool CStscBox::Parse(const Box& box)
{
    const auto entries = ReadEntries(box, kTableHeadSize, kStscEntrySize, "Stsc Box is Error");
    // An empty table still parses as true; IsEmpty tells the caller about it.
    if (entries && entries->empty())
        VX_LOG(kLogError, "Stsc Box Sample Count Error\xA3\xA1\n");
    m_lsEntry = entries.value_or(ByteSpan());
    return entries.has_value();
}

std::optional<uint32_t> CStscBox::GetCurItem()
{
    if (m_lsEntry.empty())
        return std::nullopt;
    // With runs that start at chunks 1 and 4, three calls answer from the first; the fourth finds
    // 3 chunks taken, equal to 4 - 1, and moves on. The loop also passes over a run whose
    // successor starts at the same chunk. If the successor starts lower, the unsigned difference
    // wraps to a huge number and the run goes on.
    while (m_lsEntry.size() > kStscEntrySize) {
        const StscEntry run = ReadStscEntry(m_lsEntry.first<kStscEntrySize>());
        const StscEntry next = ReadStscEntry(m_lsEntry.subspan<kStscEntrySize, kStscEntrySize>());
        if (m_chunksTaken != next.firstChunk - run.firstChunk)
            break;
        m_lsEntry = m_lsEntry.subspan(kStscEntrySize);
        m_chunksTaken = 0;
    }
    ++m_chunksTaken;
    return ReadStscEntry(m_lsEntry.first<kStscEntrySize>()).samplesPerChunk;
}

bool CStssBox::Parse(const Box& box)
{
    const auto entries = ReadEntries(box, kTableHeadSize, sizeof(uint32_t), "stss box is error");
    m_lsEntry = CByteReader(entries.value_or(ByteSpan()));
    return entries.has_value();
}

std::optional<uint32_t> CStssBox::GetCurItem()
{
    uint32_t number = 0;
    return m_lsEntry.ReadBE32(number) ? std::optional(number) : std::nullopt;
}

bool CStszBox::Parse(const Box& box, uint64_t fileSize)
{
    CByteReader head(box.Body());
    uint32_t uniformSize = 0;
    uint32_t count = 0;
    if (!head.Skip(kVersionAndFlagsSize) || !head.ReadBE32(uniformSize) || !head.ReadBE32(count))
        return false;
    // A uniform size means that no entries follow. With 1000 bytes of file and samples of 300, the
    // count is limited to 1000 / 300 + 1 = 4.
    if (uniformSize != 0) {
        m_maxSampleSize = uniformSize;
        // Rounded up: the file may end inside a sample.
        m_sampleCount = static_cast<uint32_t>(std::min<uint64_t>(count, fileSize / uniformSize + 1));
        return true;
    }

    const auto entries = ReadEntries(box, kStszHeadSize, sizeof(uint32_t), "stsz box is error");
    if (!entries)
        return false;
    m_lsEntry = CByteReader(*entries);
    // Counting moves a copy of the cursor, so m_lsEntry stays at the first size for GetCurItem.
    CByteReader sizes = m_lsEntry;
    for (uint32_t size = 0; sizes.ReadBE32(size); ++m_sampleCount)
        m_maxSampleSize = std::max(m_maxSampleSize, size);
    return true;
}

std::optional<uint32_t> CStszBox::GetCurItem()
{
    if (m_sampleCount == 0)
        return std::nullopt;
    --m_sampleCount;
    uint32_t listed = 0;
    // Samples that are all alike leave the reader empty, so the read fails and the maximum, which
    // is then the uniform size, answers.
    return m_lsEntry.ReadBE32(listed) ? listed : m_maxSampleSize;
}

bool CSttsBox::Parse(const Box& box)
{
    const auto entries = ReadEntries(box, kTableHeadSize, kSttsEntrySize, "Stts box is error");
    if (!entries)
        return false;
    m_lsEntry = CByteReader(*entries);
    // Adds up the first field of each entry, its sample count, in 64 bits because a single entry
    // can already come close to the 32-bit limit.
    for (size_t entry = 0; entry < entries->size(); entry += kSttsEntrySize)
        m_totalSampleCount += LoadBE32(&(*entries)[entry]);
    return true;
}

// Takes whole or partial entries until the count is met: for 4 samples from entries of 3 at 100
// and 2 at 50 it returns 300 + 50 = 350 and leaves one sample in the second.
uint64_t CSttsBox::TakeDuration(uint32_t count)
{
    uint64_t duration = 0;
    while (count > 0) {
        // An entry with a count of 0 adds nothing and the loop reads the next. At the end of the
        // table the sum so far is returned.
        if (m_samplesLeft == 0 && !(m_lsEntry.ReadBE32(m_samplesLeft) && m_lsEntry.ReadBE32(m_delta)))
            break;
        const uint32_t taken = std::min(count, m_samplesLeft);
        duration += uint64_t{taken} * m_delta;
        m_samplesLeft -= taken;
        count -= taken;
    }
    return duration;
}

} // namespace Tovra::Vexil
