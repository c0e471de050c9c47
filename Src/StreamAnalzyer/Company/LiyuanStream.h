/*
 * Declares a parser that sizes a frame by its length or, failing that, by the next header or
 * trailer word. BuildFrame then has ReadFrame set the body and ReadPicture unpack or parse it by
 * kind, and DeliverFrame passes on only frames still marked as good. Unpacked bodies live in
 * m_copies.
 */
#pragma once

#include "ESParse/H264ESParser.h"
#include "ESParse/MPEG4ESParser.h"
#include "Pipeline/FrameHelper.h"
#include "Pipeline/StreamParseBase.h"
#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

/// Liyuan recordings: video frames between a "NWJK" header and a "nwjk" trailer.
class CLiyuanStream : public CStreamParseBase {
public:
    static constexpr uint32_t kHeadWord = FourCC("NWJK");
    static constexpr uint32_t kTrailerWord = FourCC("nwjk");
    static constexpr int kHeaderSize = 16;
    static constexpr int kTrailerSize = 4;
    // The length field leaves this out: a length of 1000 means a frame of 1020 bytes.
    static constexpr int kOverhead = kHeaderSize + kTrailerSize;

    static constexpr int kLengthPos = 4;
    static constexpr int kRatePos = 9;
    static constexpr int kKindPos = 11;
    static constexpr int kNumberPos = 12;

    static constexpr uint8_t kKindMPEG4 = 0x10;
    static constexpr uint8_t kKindN264 = 0x40;
    static constexpr uint8_t kKindOpaque1 = 0x51;
    static constexpr uint8_t kKindOpaque2 = 0x52;
    static constexpr uint8_t kKindFragment = 0x62;

    // A higher rate is replaced by the default. In N264 frames, a number up to this limit is taken
    // for the rate, and the two are swapped.
    static constexpr uint32_t kMaxRate = 50;
    // Each short number of 0 adds this much, so 255, 0, 1 after a start at 1 become 255, 256, 257.
    static constexpr uint32_t kShortNumberRange = 256;
    // Limits both the wait for a trailer and the fragments gathered without a picture.
    static constexpr int kMaxUnfinishedSize = 4 * 1024 * 1024;

    CLiyuanStream() : CStreamParseBase({'N', 'n'}) {}

    int GetStreamType() const override { return kStreamLiyuan; }
    void OnClear() override;

private:
    bool IsFrameHead(uint32_t window) const override;
    bool IsNextFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    void DeliverFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;
    void OnParseBegin() override { m_copies.FreeAll(); }

    std::optional<int> FindFrameSize(CLogicData& view, int pos);
    bool ReadFrame(FrameInfo& frame);
    bool ReadPicture(FrameInfo& frame);
    int UnpackN264(FrameInfo& frame);
    int GatherFragment(FrameInfo& frame);
    void ReadRateAndNumber(FrameInfo& frame);

    CFrameHelper m_helper;
    CH264ESParser m_h264Parser;
    CMPEG4ESParser m_mpeg4Parser;
    CByteBuffer m_pBuffer40;
    CByteBuffer m_pBuffer62; ///< Fragments that hold no picture yet.
    CBlockList m_copies;
    uint32_t m_nNumberHigh = 0; ///< What the wraps of an 8-bit frame number add up to.
};

} // namespace Tovra::Vexil
