/*
 * Ends a picture at the next picture, sequence or group header, so that those headers open the
 * frame they belong to.
 */
#include "StreamAnalzyer/RawStream/RawMPEG2Stream.h"

namespace Tovra::Vexil {

using namespace MPEG2;

bool CRawMPEG2Stream::CanOpenFrame(const ESUnit& unit)
{
    return unit.code == kPicture || unit.code == kSequenceHeader || unit.code == kGroupOfPictures;
}

void CRawMPEG2Stream::OnUnitBegin(const ESUnit& unit)
{
    // Headers ahead of the first picture end nothing, because only a picture start code sets the
    // flag.
    if (m_picture.present && CanOpenFrame(unit))
        EndFrame();
    if (unit.code == kPicture)
        m_picture.present = true;
}

void CRawMPEG2Stream::DescribeFrame(FrameInfo& frame)
{
    if (m_parser.Parse(frame.Body(), frame) != 0) {
        frame.valid = kStatusBadESHeader;
        // The pictures that follow inherit from this one.
        m_parser.DescribeSequence(frame);
    }
    m_frameHelper.FillFrameInfo(frame);
}

} // namespace Tovra::Vexil
