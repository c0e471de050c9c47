#pragma once

#include "Pipeline/FileParseBase.h"
#include "StreamAnalzyer/FLVStream/FlvStream.h"

#include <map>

namespace Tovra::Vexil {

/// Reads a frame by index from its tag, with the sequence headers that were in force there.
class CFLVFile final : public CStreamFile<CFlvStream> {
public:
    CFLVFile() { Analyzer().ReuseFinishedBytes(); }
    int OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;

private:
    int LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies) override;

    /// By the offset of the first frame that each applies to. Guarded by `m_readMutex`.
    std::map<int64_t, Flv::CodecState> m_codecStates;
};

} // namespace Tovra::Vexil
