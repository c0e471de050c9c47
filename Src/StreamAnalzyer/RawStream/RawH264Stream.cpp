/*
 * Finds the borders between H.264 pictures and collects what describes each one. OnUnitBegin ends
 * a picture as soon as the front of a unit shows that a new one starts. OnUnitEnd reads whole
 * units: a parameter set replaces m_sps, and a slice goes to AddSlice, which pairs fields and
 * updates m_picture for DescribeFrame.
 */
#include "StreamAnalzyer/RawStream/RawH264Stream.h"

namespace Tovra::Vexil {

using namespace H264;

namespace {

constexpr uint32_t kSliceTypeSI = 4;
constexpr uint32_t kSliceTypeAllSI = 9;

/// A picture is I when any slice is, else B when any slice is.
int CombineTypes(int pictureType, const SliceParam& slice)
{
    const bool intra =
        slice.type == kSubtypeI || slice.slice_type == kSliceTypeSI || slice.slice_type == kSliceTypeAllSI;
    if (pictureType == kSubtypeI || intra)
        return kSubtypeI;
    return pictureType == kSubtypeB || slice.type == kSubtypeB ? kSubtypeB : kSubtypeP;
}

} // namespace

int CRawH264Stream::Lookahead(uint8_t code) const
{
    // The first byte of the slice header tells whether first_mb_in_slice is 0, because that value
    // is coded as a single 1 bit.
    return IsSlice(NalType(code)) ? 1 : 0;
}

bool CRawH264Stream::CanOpenFrame(const ESUnit& unit)
{
    if (m_started)
        return BeginsFrame(unit);
    const int nalType = NalType(unit.code);
    m_started = nalType == kNalSps || nalType == kNalIdrSlice;
    return m_started;
}

void CRawH264Stream::OnUnitBegin(const ESUnit& unit)
{
    // After a field, only the whole header of the next slice tells whether it is the partner.
    const bool whole = m_picture.picstruct == kPictureFrame;
    if (m_picture.present && (LeadsAccessUnit(NalType(unit.code)) || (whole && BeginsPicture(unit))))
        EndFrame();
}

void CRawH264Stream::OnUnitEnd(const ESUnit& unit)
{
    const int nalType = NalType(unit.code);
    if (nalType == kNalSps)
        m_sps = m_parser.ParseSPS(unit.rest);
    else if (IsSlice(nalType) && !unit.rest.empty())
        AddSlice(m_parser.ParseSlice(unit.rest));
}

void CRawH264Stream::AddSlice(const SliceParam& slice)
{
    if (m_picture.present && slice.first_mb_in_slice == 0) {
        // Fields of the same parity give 0 here and so never pair. Partners must also share
        // frame_num.
        const bool otherParity = (m_picture.picstruct ^ slice.picstruct) == kPictureFrame;
        if (otherParity && slice.frame_num == m_frameNum)
            m_picture.picstruct = kPictureFrame;
        else
            EndFrame(kStatusIncomplete);
    }
    if (!m_picture.present) {
        m_picture = {.present = true, .picstruct = slice.picstruct};
        m_frameNum = slice.frame_num;
    }
    m_picture.type = CombineTypes(m_picture.type, slice);
}

void CRawH264Stream::DescribeFrame(FrameInfo& frame)
{
    DescribePicture(frame, m_picture.type, kPictureUnknown, m_sps.Format());
}

} // namespace Tovra::Vexil
