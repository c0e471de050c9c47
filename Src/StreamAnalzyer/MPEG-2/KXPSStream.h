#pragma once

#include "Pipeline/FrameHelper.h"
#include "Pipeline/StreamAnalzyer.h"
#include "StreamAnalzyer/MPEG-2/PSDate.h"
#include "StreamAnalzyer/MPEG-2/PSPackScanner.h"
#include "StreamAnalzyer/MPEG-2/PSSyntax.h"

namespace Tovra::Vexil {

/// The KXPS variant of the program stream: every pack is one frame, and a map with KXES descriptors marks a key frame.
class CKXPSStream final : public IStreamAnalzyer {
public:
    int ParseData(CLogicData& view, IFrameCallBack& sink) override;
    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override;
    int GetStreamType() const override { return kStreamKXPS; }
    void OnClear() override { m_scanner = CPSPackScanner(); }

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

    int Scan(CLogicData& view, IFrameCallBack& sink, bool atEnd);
    int DeliverPack(CLogicData& view, const PSPack& pack, IFrameCallBack& sink);
    void ParsePack(ByteSpan pack, FrameInfo& frame);
    void ParseMap(ByteSpan map);
    void DescribeVideo(FrameInfo& frame);

    CPSPackScanner m_scanner;
    bool m_bKeyFrame = false;
    KXVideoDescriptor m_video;
    KXAudioDescriptor m_audio;
    Clock m_videoClock;
    Clock m_audioClock;
    CFrameHelper m_helper;
    CBlockList m_frameCopies;
};

} // namespace Tovra::Vexil
