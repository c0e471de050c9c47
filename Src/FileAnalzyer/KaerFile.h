#pragma once

#include "Pipeline/FileParseBase.h"
#include "StreamAnalzyer/Company/KaerStream.h"

#include <map>

namespace Tovra::Vexil {

/// A Kaer file; a frame that is read by index is gathered from its blocks again.
class CKaerFile : public CStreamFile<CKaerStream> {
public:
    int OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;

private:
    int LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies) override;

    /// By file offset, for the frames that have skipped bytes between their blocks.
    std::map<int64_t, uint32_t> m_extents;
    CByteBuffer m_readBuffer;
};

} // namespace Tovra::Vexil
