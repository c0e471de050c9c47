#pragma once

#include "Pipeline/FileParseBase.h"
#include "StreamAnalzyer/Company/StarStream.h"

namespace Tovra::Vexil {

/// A Ruvu file; program-stream and N264 frames that are read by index are unpacked again.
class CStarFile : public CStreamFile<CStarStream> {
public:
    int OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;

private:
    int LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies) override;

    CByteBuffer m_walkPayload;
    CByteBuffer m_payload; ///< For reads by index.
};

} // namespace Tovra::Vexil
