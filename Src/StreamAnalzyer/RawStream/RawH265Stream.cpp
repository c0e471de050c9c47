#include "StreamAnalzyer/RawStream/RawH265Stream.h"

namespace Tovra::Vexil {

using namespace H265;

int CRawH265Stream::Lookahead(uint8_t code) const
{
    // The second header byte and the first of the slice header.
    return IsVclNal(NalType(code)) ? 2 : 0;
}

void CRawH265Stream::OnUnitBegin(const ESUnit& unit)
{
    if (m_picture.present && BeginsFrame(unit))
        EndFrame();
    if (IsVclNal(NalType(unit.code)))
        m_picture.present = true;
}

void CRawH265Stream::DescribeFrame(FrameInfo& frame)
{
    m_parser.Parse(frame.Body(), frame);
    m_frameHelper.FillFrameInfo(frame);
}

} // namespace Tovra::Vexil
