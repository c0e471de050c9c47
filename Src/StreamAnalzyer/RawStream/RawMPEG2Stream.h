#pragma once

#include "ESParse/MPEG2ESParser.h"
#include "StreamAnalzyer/RawStream/RawVideoStream.h"

namespace Tovra::Vexil {

/// Splits MPEG-2 video into pictures, each with the sequence and group headers before it.
class CRawMPEG2Stream final : public CRawVideoStream {
public:
    CRawMPEG2Stream() : CRawVideoStream({kStreamMPEG2, kEncodeMPEG2, false}) {}

private:
    bool CanOpenFrame(const ESUnit& unit) override;
    void OnUnitBegin(const ESUnit& unit) override;
    void DescribeFrame(FrameInfo& frame) override;

    CMPEG2ESParser m_parser;
};

} // namespace Tovra::Vexil
