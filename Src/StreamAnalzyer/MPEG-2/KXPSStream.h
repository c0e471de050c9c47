#pragma once

#include "Pipeline/FrameHelper.h"
#include "Pipeline/StreamAnalzyer.h"
#include "StreamAnalzyer/MPEG-2/PSDate.h"
#include "StreamAnalzyer/MPEG-2/PSSyntax.h"

namespace Tovra::Vexil {

/// The KXPS variant of the program stream: every pack is one frame, and a map with KXES descriptors marks a key frame.
class CKXPSStream final : public IStreamAnalzyer {
public:
    int ParseData(CLogicData& view, IFrameCallBack& sink) override;
    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override;
    int GetStreamType() const override { return kStreamKXPS; }
    void OnClear() override { m_nSearched = 0; }

    /// Points the body of `frame` at the payloads that `pack` has for its `frametype`, joined in `copies`.
    [[nodiscard]] static int ExtractPesPayload(ByteSpan pack, FrameInfo& frame, CBlockList& copies);

private:
    struct Clock {
        std::optional<uint64_t> pts;
        CPTSSteps steps;
        TimeInfo date{};

        void ReadPTS(ByteSpan pes);
        void Stamp(FrameInfo& frame);
    };

    int DeliverPack(CLogicData& view, int start, int end, IFrameCallBack& sink);
    void ParsePack(ByteSpan pack, FrameInfo& frame);
    void ParseMap(ByteSpan map);
    void DescribeVideo(FrameInfo& frame);

    int m_nSearched = 0; ///< Bytes of the waiting pack in which no other begins; 0 when none waits.
    bool m_bKeyFrame = false;
    KXVideoDescriptor m_video;
    KXAudioDescriptor m_audio;
    Clock m_videoClock;
    Clock m_audioClock;
    CFrameHelper m_helper;
    CBlockList m_frameCopies;
};

} // namespace Tovra::Vexil
