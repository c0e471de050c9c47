#pragma once

#include "ESParse/H265ESParser.h"
#include "StreamAnalzyer/RawStream/RawVideoStream.h"

namespace Tovra::Vexil {

/// Splits an H.265 Annex B stream before each parameter set or first slice segment that follows a picture. SEI and
/// delimiters stay with the picture before them.
class CRawH265Stream final : public CRawVideoStream {
public:
    CRawH265Stream() : CRawVideoStream({kStreamH265, kEncodeH265, true}) {}

private:
    int Lookahead(uint8_t code) const override;
    void OnUnitBegin(const ESUnit& unit) override;
    void DescribeFrame(FrameInfo& frame) override;

    CH265ESParser m_parser;
};

} // namespace Tovra::Vexil
