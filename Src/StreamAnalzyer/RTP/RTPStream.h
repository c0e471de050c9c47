#pragma once

#include "StreamAnalzyer/RTP/RTPAudioContainer.h"
#include "StreamAnalzyer/RTP/RTPVideoContainer.h"

namespace Tovra::Vexil {

/// RTP (RFC 3550), one whole packet a call. It routes the packets by payload type, once the settings have named the
/// types and their codecs. A flush delivers nothing: without its marker packet a frame is not known to be whole.
class CRTPStream final : public IStreamAnalzyer {
public:
    int ParseData(CLogicData& view, IFrameCallBack& sink) override;
    int GetStreamType() const override { return kStreamRTP; }
    bool GetParam(std::string_view name, int64_t& value) override;
    /// Setting an encode type makes a new container, without the settings that the old one was given.
    bool SetParam(std::string_view name, int64_t value) override;
    void OnClear() override;

private:
    template <class Visit>
    void VisitSetting(std::string_view name, Visit visit);

    std::unique_ptr<CRTPVideoContainer> m_pVideo;
    std::unique_ptr<CRTPAudioContainer> m_pAudio;
    int32_t m_nVideoPayloadType = 0;
    int32_t m_nVideoEncodeType = 0;
    int32_t m_nAudioPayloadType = 0;
    int32_t m_nAudioEncodeType = 0;
    RTPAudioFormat m_audioFormat{};
    CBlockList m_frameCopies; ///< Here, so that a frame outlives the container that made it.
};

} // namespace Tovra::Vexil
