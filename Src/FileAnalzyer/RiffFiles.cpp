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
    if (HasAdtsHeader(frame) && frame.macurchannel < kMaxAviStreams && !m_aacConfigs[frame.macurchannel]) {
        const CVXAutoMutexLock lock(m_readMutex);
        m_aacConfigs[frame.macurchannel] = ReadAdtsHeader(frame.Body())->config;
    }
    return CFileParseBase::OnFrame(frame, ext);
}

int CAVIFile::LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies)
{
    const bool needsHeader = HasAdtsHeader(frame);
    const int result = CFileParseBase::LoadFrame(index, frame, copies);
    if (result != kOk || !needsHeader)
        return result;
    // Each track's header was kept as its first frame was delivered.
    if (frame.macurchannel >= kMaxAviStreams || !m_aacConfigs[frame.macurchannel])
        return kErrBadParameter;
    frame.SetBody(AddAdtsFrame(*m_aacConfigs[frame.macurchannel], frame.Body(), copies));
    return frame.framebody ? kOk : kErrOutOfMemory;
}

} // namespace Tovra::Vexil
