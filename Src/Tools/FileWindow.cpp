/*
 * Serves small reads from one cached block and reloads it, starting at the requested offset, when
 * the request is not wholly inside.
 */
#include "Tools/FileWindow.h"

namespace Tovra::Vexil {

ByteSpan CFileWindow::At(int64_t offset, size_t length)
{
    const int64_t start = offset - m_blockOffset;
    if (start < 0 || start > std::ssize(m_block.Bytes()) - static_cast<int64_t>(length))
        Load(offset);
    return m_block.Bytes().subspan(offset - m_blockOffset);
}

void CFileWindow::Load(int64_t offset)
{
    m_blockOffset = offset;
    int64_t count = 0;
    // After an error this skips the read and empties the block, so the first error stays and At
    // shows nothing.
    if (m_error == kOk)
        m_error = m_block.Resize(m_blockSize);
    if (m_error == kOk)
        count = m_file.Seek(offset, kSeekSet) ? m_file.Read(m_block.GetData(), m_blockSize) : -1;
    if (count < 0)
        m_error = kErrFileRead;
    m_block.Truncate(count < 0 ? 0 : count);
}

} // namespace Tovra::Vexil
