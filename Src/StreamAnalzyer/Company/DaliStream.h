#pragma once

#include "StreamAnalzyer/Company/DvrStreamBase.h"
#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {

/// Dali recordings: video frames in one of two head layouts, which a tag between the frames selects.
class CDaliStream : public CDvrStreamBase {
public:
    static constexpr uint32_t kHeadWord = 0x55AAAA55;
    static constexpr uint32_t kTagWord = FourCC("DALI");

    CDaliStream() : CDvrStreamBase(kStreamDali, {0x55, 'D'}) {}

private:
    bool IsFrameHead(uint32_t window) const override;
    FrameOutcome BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext) override;
    uint32_t GetDamagedBodySize(const FrameInfo& frame) const override;
    uint32_t GetDamagedBodyOffset(const FrameInfo& /*frame*/) const override { return GetHeadSize(); }

    FrameOutcome ReadTag(CLogicData& view, int pos);
    int GetHeadSize() const;

    bool m_bMPEG4 = false;
};

} // namespace Tovra::Vexil
