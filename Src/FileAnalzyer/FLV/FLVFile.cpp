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

    // The file keeps the lengths, so the bytes read from it are rewritten as the parse rewrote its own, with room in
    // front for what the payload gains.
    const Flv::CodecState& state = std::prev(m_codecStates.upper_bound(index.fileoffset))->second;
    const size_t front = Flv::MaxGrowth(state);
    uint8_t* block = copies.Add(front + header->dataSize);
    if (!block)
        return kErrOutOfMemory;
    const std::span<uint8_t> data(block + front, header->dataSize);
    if (const int result = ReadAt(index.fileoffset + Flv::kTagHeaderSize, data); result != kOk)
        return result;
    return Flv::ExtractPayload(header->type, {data, {block, front + data.size()}}, state, copies, frame);
}

} // namespace Tovra::Vexil
