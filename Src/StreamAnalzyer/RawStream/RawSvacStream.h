#pragma once

#include "ESParse/SvacESParser.h"
#include "StreamAnalzyer/RawStream/RawVideoStream.h"

namespace Tovra::Vexil {

/// Splits an SVAC stream into pictures. A top field and what follows it make one frame; a bottom field that comes
/// first, or a top field before another, is delivered as kStatusIncomplete.
class CRawSvacStream final : public CRawVideoStream {
public:
    CRawSvacStream() : CRawVideoStream({kStreamSVAC, kEncodeSVAC, true}) {}

private:
    void OnUnitBegin(const ESUnit& unit) override;
    void OnUnitEnd(const ESUnit& unit) override;
    void DescribeFrame(FrameInfo& frame) override;

    void AddPicture(const SliceParam& firstSlice);

    CSvacESParser m_parser;
    SpsParam m_sps;
};

} // namespace Tovra::Vexil
