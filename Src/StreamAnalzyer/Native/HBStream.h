#pragma once

#include "Pipeline/InnerStream.h"
#include "StreamAnalzyer/Native/KXOldSubStream.h"

namespace Tovra::Vexil {

/// HB: an MPEG-4 stream cut into numbered blocks of 1024 bytes, with audio frames between the blocks. After any damage
/// video resumes with the next I frame.
class CHBStream final : public CKXOldSubStream, private IFrameCallBack {
public:
    int GetStreamType() const override { return kStreamHB; }
    int Init() override;
    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override;
    void OnClear() override;

private:
    enum class State { Delivering, Damaged, WaitingForIFrame };

    struct PictureFormat {
        int rate;
        int width;
        int height;
        bool operator==(const PictureFormat&) const = default;
    };

    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    FrameOutcome CheckFrameEnd(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    /// Takes a block or an audio frame of the outer stream.
    void DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;
    void OnParseBegin() override { m_frameCopies.FreeAll(); }
    /// Takes a picture of the inner stream.
    int OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;
    void BreakSequence();

    CInnerStream m_video;
    CBlockList m_frameCopies;
    State m_state = State::Delivering;
    PictureFormat m_format{};
    std::optional<uint32_t> m_lastBlockSeq;
};

} // namespace Tovra::Vexil
