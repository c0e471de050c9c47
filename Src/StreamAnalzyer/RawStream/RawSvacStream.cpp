/*
 * Groups slices into frames by looking at both ends of a unit: a unit that is no slice closes the
 * gathered picture as it begins, while a slice with first_mb_in_slice 0 is parsed once it has
 * ended and then joins or replaces that picture.
 */
#include "StreamAnalzyer/RawStream/RawSvacStream.h"

namespace Tovra::Vexil {

using namespace Svac;

void CRawSvacStream::OnUnitBegin(const ESUnit& unit)
{
    if (m_picture.present && !IsSlice(NalType(unit.code)))
        EndFrame();
}

void CRawSvacStream::OnUnitEnd(const ESUnit& unit)
{
    const int nalType = NalType(unit.code);
    if (nalType == kNalSequenceHeader) {
        m_sps = m_parser.ParseSPS(unit.rest);
    } else if (IsSlice(nalType) && !unit.rest.empty()) {
        if (const SliceParam slice = m_parser.ParseSlice(unit); slice.first_mb_in_slice == 0)
            AddPicture(slice);
    }
}

void CRawSvacStream::AddPicture(const SliceParam& firstSlice)
{
    if (m_picture.picstruct == kPictureTopField && firstSlice.picstruct != kPictureTopField) {
        m_picture.picstruct = kPictureFrame;
        return;
    }
    // EndFrame cuts before the slice just parsed, because m_unitStart still points at it. Top,
    // bottom, top thus gives one whole frame and opens the next.
    if (m_picture.present)
        EndFrame(m_picture.picstruct == kPictureFrame ? kStatusOk : kStatusIncomplete);
    m_picture = {.present = true, .type = firstSlice.type, .picstruct = firstSlice.picstruct};
}

void CRawSvacStream::DescribeFrame(FrameInfo& frame)
{
    DescribePicture(frame, m_picture.type, kPictureUnknown, m_sps.Format());
}

} // namespace Tovra::Vexil
