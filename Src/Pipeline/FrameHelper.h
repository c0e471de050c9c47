#pragma once

#include "Records/FrameInfo.h"

namespace Tovra::Vexil {

/// Gives `frame` what only the key frame before it states.
inline void InheritPictureFormat(FrameInfo& frame, const FrameInfo& keyFrame)
{
    frame.encodetype = keyFrame.encodetype;
    frame.rate = keyFrame.rate;
    frame.width = keyFrame.width;
    frame.height = keyFrame.height;
    frame.deinterlace = keyFrame.deinterlace;
}

/// Numbers frames per kind, and lets pictures inherit what only their I frame states.
class CFrameHelper {
public:
    // The first frame of each kind is number 1.
    int NextVideoFrameSeq() { return static_cast<int>(++m_nVideoSeq); }
    int NextAudioFrameSeq() { return static_cast<int>(++m_nAudioSeq); }
    int NextDataFrameSeq() { return static_cast<int>(++m_nDataSeq); }
    /// For an analyzer that takes a stream over from another.
    void SkipAudioFrames(uint32_t count) { m_nAudioSeq += count; }

    /// For every video frame, once its elementary stream has been read.
    void FillFrameInfo(FrameInfo& frame)
    {
        if (IsIFrame(frame) && frame.rate < 1)
            frame.rate = kDefaultFrameRate;
        FillFromKeyFrame(frame);
    }

    /// The same for the formats in which a rate that nobody states stays 0.
    void FillFromKeyFrame(FrameInfo& frame)
    {
        if (IsIFrame(frame)) {
            m_lastIFrame = frame;
            return;
        }
        InheritPictureFormat(frame, m_lastIFrame);
    }

    /// All zero before the first I frame. Its pointers are dead.
    const FrameInfo& LastIFrame() const { return m_lastIFrame; }

private:
    static bool IsIFrame(const FrameInfo& frame)
    {
        return frame.frametype == kFrameVideo && frame.framesubtype == kSubtypeI;
    }

    uint32_t m_nVideoSeq = 0;
    uint32_t m_nAudioSeq = 0;
    uint32_t m_nDataSeq = 0;
    FrameInfo m_lastIFrame{};
};

} // namespace Tovra::Vexil
