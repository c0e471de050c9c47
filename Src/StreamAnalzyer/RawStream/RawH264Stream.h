#pragma once

#include "ESParse/H264ESParser.h"
#include "StreamAnalzyer/RawStream/RawVideoStream.h"

namespace Tovra::Vexil {

/// Splits an H.264 Annex B stream into access units, from the first sequence parameter set or IDR slice on. Two fields
/// make one frame; a field that finds no partner is delivered as kStatusIncomplete.
class CRawH264Stream final : public CRawVideoStream {
public:
    CRawH264Stream() : CRawVideoStream({kStreamH264, kEncodeH264, true}) {}

private:
    int Lookahead(uint8_t code) const override;
    bool CanOpenFrame(const ESUnit& unit) override;
    void OnUnitBegin(const ESUnit& unit) override;
    void OnUnitEnd(const ESUnit& unit) override;
    void DescribeFrame(FrameInfo& frame) override;

    void AddSlice(const SliceParam& slice);

    CH264ESParser m_parser;
    SpsParam m_sps;
    uint32_t m_frameNum = 0; ///< Of the picture being gathered.
    bool m_started = false;
};

} // namespace Tovra::Vexil
