#pragma once

#include "Pipeline/IndexedFile.h"
#include "Tools/FileWindow.h"

#include <optional>

namespace Tovra::Vexil {

/// Walks a file of audio frames that each begin with a sync word and state their own length.
class CAudioFile : public CIndexedFile {
public:
    int ParseFile(const FilePtr& file, IIndexCallBack& sink) override;

protected:
    struct FrameHead {
        uint32_t length; ///< With the header; never 0.
        int sampleRate;  ///< Never 0.
        int channels;
        int samples;
    };

    struct FoundFrame {
        int64_t offset;
        FrameHead head;
    };

    CAudioFile(int streamType, int encodeType) : m_streamType(streamType), m_encodeType(encodeType) {}

    /// Where the walk begins. Empty, and logged, for a file that is not of the format.
    virtual std::optional<int64_t> FindStart(CFileWindow& window) const = 0;
    /// The frame that `bytes` begin with, if they do.
    virtual std::optional<FrameHead> ReadFrameHead(ByteSpan bytes) const = 0;
    /// Whether a header that was found behind junk is more than chance.
    virtual bool ConfirmFrame(CFileWindow& /*window*/, const FoundFrame& /*frame*/) const { return true; }

    /// The first frame at or behind `from`; empty at the end of the file and after a stop.
    std::optional<FoundFrame> FindFrame(CFileWindow& window, int64_t from) const;

    int64_t m_fileSize = 0;

private:
    int ParseFrames(CFileWindow& window, int64_t start, IIndexCallBack& sink);
    FrameInfo DescribeFrame(const FrameHead& head, ByteSpan bytes) const;
    FileInfo GetFileInfo() const;

    const int m_streamType;
    const int m_encodeType;
    uint32_t m_frameCount = 0;
    uint32_t m_durationMs = 0; ///< The sum of the frames' whole milliseconds.
};

} // namespace Tovra::Vexil
