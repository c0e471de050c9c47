/*
 * Takes each input view as one RTP packet and hands it to the video or audio container by its
 * payload type. SetParam names the types and creates the containers, so no packet is unpacked
 * before an encode type is set. Reading and writing a setting share one walk, VisitSetting, over
 * the places that hold it.
 */
#include "StreamAnalzyer/RTP/RTPStream.h"

namespace Tovra::Vexil {
namespace {

constexpr std::string_view kVideoEncodeType = "rtp_encode_type";
constexpr std::string_view kAudioEncodeType = "rtp_audio_encode_type";
constexpr std::string_view kDiscardFlag = "rtp_discard_flag";

/// G.711 mu-law (RFC 3551), and what a payload type is before it is set.
constexpr int kPayloadTypePcmu = 0;

template <class Container>
std::unique_ptr<Container> CreateContainer(int encodeType)
{
    // The check has to come first, because the video container uses the parser it creates without
    // testing it.
    return Container::Accepts(encodeType) ? std::make_unique<Container>(encodeType) : nullptr;
}

} // namespace

int CRTPStream::ParseData(CLogicData& view, IFrameCallBack& sink)
{
    // Bytes of frames delivered by the previous call are given up here, before the new packet is
    // even checked.
    m_frameCopies.FreeAll();
    const std::optional<RTPPacket> packet = ParseRtpHeader(view.From(0));
    if (!packet)
        return kErrBadParameter;

    const int type = packet->payloadType;
    if (type != m_nVideoPayloadType && type != m_nAudioPayloadType)
        return kErrBadParameter;
    // Type 0 goes to the audio container even while m_nVideoPayloadType is still 0. When both
    // types are the same other number, video gets the packet.
    if (type == m_nVideoPayloadType && type != kPayloadTypePcmu)
        return m_pVideo ? m_pVideo->InputPacket(*packet, m_frameCopies, sink) : kErrBadParameter;
    return m_pAudio ? m_pAudio->InputPacket(*packet, m_audioFormat, m_frameCopies, sink) : kErrBadParameter;
}

/// Visits each place that holds the setting, the video container's last.
template <class Visit>
void CRTPStream::VisitSetting(std::string_view name, Visit visit)
{
    const auto offer = [&](std::string_view settingName, int32_t& setting) {
        if (name == settingName)
            visit(setting);
    };
    const auto offerCommon = [&](RTPContainerSettings& settings) {
        offer("rtp_channel_count", settings.channelCount);
        offer("rtp_channel_id", settings.channelId);
        offer(kDiscardFlag, settings.discard);
    };

    offer(kVideoEncodeType, m_nVideoEncodeType);
    offer(kAudioEncodeType, m_nAudioEncodeType);
    offer("rtp_payload_type", m_nVideoPayloadType);
    offer("rtp_audio_payload_type", m_nAudioPayloadType);
    offer("rtp_audio_sample", m_audioFormat.sampleRate);
    offer("rtp_audio_channels", m_audioFormat.channels);
    if (m_pAudio)
        offerCommon(m_pAudio->settings);
    if (m_pVideo) {
        offerCommon(m_pVideo->settings);
        offer("rtp_deinter_lace", m_pVideo->settings.deinterlace);
        offer("rtp_frame_rate", m_pVideo->settings.frameRate);
    }
}

bool CRTPStream::GetParam(std::string_view name, int64_t& value)
{
    // Each visit overwrites the one before, so a setting held by both containers is read from the
    // video one. An unknown name leaves the value untouched.
    VisitSetting(name, [&value](int32_t setting) { value = setting; });
    return true;
}

bool CRTPStream::SetParam(std::string_view name, int64_t value)
{
    // The discard flag becomes 0 or 1, so -5 is stored as 1; other values are cut to 32 bits.
    const int32_t stored = name == kDiscardFlag ? value != 0 : static_cast<int32_t>(value);
    VisitSetting(name, [stored](int32_t& setting) { setting = stored; });
    // A type that is not accepted leaves no container, and its packets then get kErrBadParameter.
    // Settings kept in a container have to be sent after its encode type, as earlier ones reach no
    // container or are lost with the old one.
    if (name == kVideoEncodeType)
        m_pVideo = CreateContainer<CRTPVideoContainer>(stored);
    else if (name == kAudioEncodeType)
        m_pAudio = CreateContainer<CRTPAudioContainer>(stored);
    return true;
}

void CRTPStream::OnClear()
{
    if (m_pVideo)
        m_pVideo->Clear();
    if (m_pAudio)
        m_pAudio->Clear();
}

} // namespace Tovra::Vexil
