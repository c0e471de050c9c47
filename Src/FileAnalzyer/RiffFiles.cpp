#include "FileAnalzyer/RiffFiles.h"

namespace Tovra::Vexil {
namespace {

/// Only a body with such a header is longer than the content of its chunk.
bool HasAdtsHeader(const FrameInfo& frame)
{
    return frame.framebodylen + kChunkHeadSize > frame.framedatalen;
}

} // namespace

int CAVIFile::OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext)
{
    if (frame.valid != kStatusOk)
        return kOk;
    if (!m_aacConfig && HasAdtsHeader(frame)) {
        const CVXAutoMutexLock lock(m_readMutex);
        m_aacConfig = ReadAdtsHeader(frame.Body())->config;
    }
    return CFileParseBase::OnFrame(frame, ext);
}

int CAVIFile::LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies)
{
    const bool needsHeader = HasAdtsHeader(frame);
    const int result = CFileParseBase::LoadFrame(index, frame, copies);
    if (result != kOk || !needsHeader)
        return result;
    frame.SetBody(AddAdtsFrame(*m_aacConfig, frame.Body(), copies));
    return frame.framebody ? kOk : kErrOutOfMemory;
}

} // namespace Tovra::Vexil
