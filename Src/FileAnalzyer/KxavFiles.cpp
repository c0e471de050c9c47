/*
 * Decrypts frames that are read back by index. CKXAVFile notes during the parse where each set of
 * keys came into use and looks the set up again, while CZLAVFile leaves the work to its analyzer.
 */
#include "FileAnalzyer/KxavFiles.h"

namespace Tovra::Vexil {

int CKXAVFile::OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext)
{
    if (frame.decrypted)
        NoteKeys();
    return CStreamFile::OnFrame(frame, ext);
}

void CKXAVFile::NoteKeys()
{
    const auto& keys = Analyzer().LastUsedKeys();
    if (m_stretches.empty() || m_stretches.back().keys != keys) {
        const CVXAutoMutexLock lock(m_readMutex);
        m_stretches.push_back({IndexAtMarks().fileoffset, keys});
    }
}

int CKXAVFile::LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies)
{
    const int result = CStreamFile::LoadFrame(index, frame, copies);
    if (result != kOk || !frame.decrypted)
        return result;

    // Finds the first stretch behind the frame; the one before it applies. With stretches from 0
    // and 5000, a frame at 4999 uses the first and one at 5000 the second.
    const auto next = std::ranges::upper_bound(m_stretches, index.fileoffset, {}, &Stretch::fileoffset);
    if (std::prev(next)->keys->DecryptFrame(frame) == CKxavKeys::Outcome::Decrypted)
        MarkAsPlain(frame);
    return kOk;
}

int CZLAVFile::SetEncryptKey(int keyType, ByteSpan key)
{
    Analyzer().SetEncryptKey(keyType, key);
    return kOk;
}

int CZLAVFile::LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies)
{
    const int result = CStreamFile::LoadFrame(index, frame, copies);
    if (result == kOk)
        Analyzer().DecryptFrame(frame);
    return result;
}

} // namespace Tovra::Vexil
