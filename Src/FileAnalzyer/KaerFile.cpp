/*
 * Notes during the parse how far a frame with gaps between its blocks stretches in the file, so
 * that LoadFrame can read the whole stretch and let GatherFrame put the frame together again.
 */
#include "FileAnalzyer/KaerFile.h"

namespace Tovra::Vexil {

int CKaerFile::OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext)
{
    if (const uint32_t extent = Analyzer().GetFrameExtent(); extent != frame.framedatalen) {
        const CVXAutoMutexLock lock(m_readMutex);
        m_extents[IndexAtMarks().fileoffset] = extent;
    }
    return CFileParseBase::OnFrame(frame, ext);
}

int CKaerFile::LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies)
{
    // A frame without an entry has no gaps, so its data length is also its extent.
    const auto extent = m_extents.find(index.fileoffset);
    if (const int result = m_readBuffer.Resize(extent != m_extents.end() ? extent->second : frame.framedatalen);
        result != kOk)
        return result;
    if (const int result = ReadAt(index.fileoffset, m_readBuffer.WritableBytes()); result != kOk)
        return result;
    return CKaerStream::GatherFrame(m_readBuffer.Bytes(), frame, copies);
}

} // namespace Tovra::Vexil
