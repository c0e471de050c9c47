/*
 * Wraps a file so that m_position follows successful reads and moves, which lets Tell answer
 * without asking the file; with a null file, reads give 0 and moves fail.
 */
#include "Tools/FileReader.h"

namespace Tovra::Vexil {

int64_t CFileReader::Read(void* buffer, uint64_t length)
{
    const int64_t count = m_file ? m_file->Read(buffer, length) : 0;
    if (count > 0)
        m_position += count;
    return count;
}

uint32_t CFileReader::ReadUInt32()
{
    uint32_t value = 0;
    // A short read fills the low bytes first: 0x34, 0x12 and then the end give 0x1234.
    Read(&value, sizeof value);
    return value;
}

uint64_t CFileReader::ReadUInt64()
{
    uint64_t value = 0;
    Read(&value, sizeof value);
    return value;
}

bool CFileReader::Skip(int64_t count)
{
    int64_t target = 0;
    // The overflow test comes before the seek, so a sum that does not fit moves neither the file
    // nor m_position.
    if (!m_file || __builtin_add_overflow(m_position, count, &target) || !m_file->Seek(count, kSeekCurrent))
        return false;
    m_position = target;
    return true;
}

bool CFileReader::Seek(int64_t position)
{
    if (!m_file || !m_file->Seek(position, kSeekSet))
        return false;
    m_position = position;
    return true;
}

bool CFileReader::SeekToEnd()
{
    return m_file && Seek(m_file->GetFileSize());
}

} // namespace Tovra::Vexil
