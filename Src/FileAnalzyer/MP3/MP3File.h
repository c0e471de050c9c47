#pragma once

#include "FileAnalzyer/AudioFile.h"

namespace Tovra::Vexil {

/// A file of MPEG audio frames, behind an ID3v2 tag or from its first byte on.
class CMP3File final : public CAudioFile {
public:
    CMP3File() : CAudioFile(kStreamMP3, kEncodeMP3) {}

private:
    std::optional<int64_t> FindStart(CFileWindow& window) const override;
    std::optional<FrameHead> ReadFrameHead(ByteSpan bytes) const override;
    bool ConfirmFrame(CFileWindow& window, const FoundFrame& frame) const override;

    bool BeginsWithFrames(CFileWindow& window) const;
    std::optional<int64_t> FindId3Tag(CFileWindow& window) const;
};

} // namespace Tovra::Vexil
