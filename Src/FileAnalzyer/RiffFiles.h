#pragma once

#include "Pipeline/FileParseBase.h"
#include "StreamAnalzyer/AVIStream/AVIStream.h"
#include "StreamAnalzyer/WavStream/WavStream.h"

namespace Tovra::Vexil {

using CWavFile = CStreamFile<CWavStream>;

/// Leaves out damaged chunks, and gives AAC that is read by index the ADTS header that the file does not hold.
class CAVIFile final : public CStreamFile<CAVIStream> {
public:
    int OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;

private:
    int LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies) override;

    /// Of each audio track, by `macurchannel`. Guarded by `m_readMutex`.
    std::array<std::optional<AacConfig>, kMaxAviStreams> m_aacConfigs;
};

} // namespace Tovra::Vexil
