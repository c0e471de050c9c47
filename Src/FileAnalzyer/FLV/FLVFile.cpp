#include "FileAnalzyer/FLV/FLVFile.h"

namespace Tovra::Vexil {

int CFLVFile::OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext)
{
    const Flv::CodecState& state = Analyzer().GetCodecState();
    if (m_codecStates.empty() || m_codecStates.rbegin()->second != state) {
        const CVXAutoMutexLock lock(m_readMutex);
        m_codecStates.emplace(IndexAtMarks().fileoffset, state);
    }
    const int result = CFileParseBase::OnFrame(frame, ext);
    Analyzer().ReleaseFrames();
    return result;
}

int CFLVFile::LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies)
{
    std::array<uint8_t, Flv::kTagHeaderSize> head;
    if (const int result = ReadAt(index.fileoffset, head); result != kOk)
        return result;
    const auto header = Flv::ReadTagHeader(head.data());
    if (!header)
        return kErrBadFormat;

    uint8_t* data = copies.Add(header->dataSize);
    if (!data)
        return kErrOutOfMemory;
    if (const int result = ReadAt(index.fileoffset + Flv::kTagHeaderSize, {data, header->dataSize}); result != kOk)
        return result;
    const Flv::CodecState& state = std::prev(m_codecStates.upper_bound(index.fileoffset))->second;
    return Flv::ExtractPayload(header->type, {data, header->dataSize}, state, copies, frame);
}

} // namespace Tovra::Vexil
