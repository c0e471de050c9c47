#pragma once

#include "FileAnalzyer/AudioFile.h"

namespace Tovra::Vexil {

/// A file of ADTS frames, behind an ID3v2 tag or not.
class CAACFile final : public CAudioFile {
public:
    CAACFile() : CAudioFile(kStreamAAC, kEncodeAAC) {}

private:
    std::optional<int64_t> FindStart(CFileWindow& window) const override;
    std::optional<FrameHead> ReadFrameHead(ByteSpan bytes) const override;
};

} // namespace Tovra::Vexil
