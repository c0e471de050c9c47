#include "Driver/StartCodeStatistics.h"

#include "Records/Codes.h"

namespace Tovra::Vexil {
namespace {

struct CodeRange {
    int first;
    int last;
    constexpr bool Has(int code) const { return code >= first && code <= last; }
};

// ISO/IEC 14496-2 table 6-3.
constexpr CodeRange kMpeg4VideoObject{0x00, 0x1F};
constexpr CodeRange kMpeg4VideoObjectLayer{0x20, 0x2F};
constexpr CodeRange kMpeg4Headers{0xB0, 0xB6};
constexpr CodeRange kMpeg4Reserved{0xB7, 0xB8};
constexpr CodeRange kMpeg4OtherObjects{0xBA, 0xC3};
constexpr int kMpeg4VisualObject = 0xB5;
constexpr int kMpeg4Plane = 0xB6;

// ISO/IEC 13818-2 table 6-1.
constexpr int kMpeg2Picture = 0x00;
constexpr CodeRange kMpeg2Slice{0x01, 0xAF};
constexpr int kMpeg2SequenceHeader = 0xB3;
constexpr int kMpeg2Extension = 0xB5;
constexpr int kMpeg2Group = 0xB8;

// Unit types.
constexpr int kSequenceParameterSet = 7;
constexpr int kPictureParameterSet = 8;
constexpr int kH264Slice = 1;
constexpr int kH264IdrSlice = 5;
constexpr CodeRange kSvacSlice{1, 4};
constexpr CodeRange kH265Slice{0, 9};
constexpr CodeRange kH265RandomAccessSlice{16, 21};
constexpr CodeRange kH265ParameterSet{32, 34};

constexpr int kEnoughUnits = 6;
constexpr int kEnoughMpeg4Codes = 5;

/// A stream may be cut anywhere, so a count may fall a tenth short of the one that it should reach.
constexpr bool NearlyReaches(int64_t count, int64_t wanted)
{
    return 9 * wanted <= 10 * count;
}

} // namespace

void CStartCodeStatistics::AddStartCode(uint8_t code)
{
    m_mpeg4.Add(code);
    m_mpeg2.Add(code);

    const int h264Type = code & 0x1F;
    m_h264.Add(h264Type, h264Type == kH264Slice || h264Type == kH264IdrSlice);
    m_h265.Add(code >> 1 & 0x3F);
    const int svacType = code >> 2 & 0x0F;
    m_svac.Add(svacType, kSvacSlice.Has(svacType));
}

int CStartCodeStatistics::Classify()
{
    if (m_mpeg4.Holds())
        return kStreamMPEG4;
    // One stray code rules MPEG-4 out, but only for the bytes seen so far.
    if (m_mpeg4.other != 0)
        m_mpeg4 = {};

    if (m_mpeg2.Holds())
        return kStreamMPEG2;
    // MPEG-2 slices pass for any unit type, but only they count up row by row. Their sequence header is still to come.
    if (2 * m_mpeg2.nextRowSlices > m_mpeg2.goodSlices + m_mpeg2.badSlices)
        return kStreamUnknown;

    if (m_h264.Holds())
        return kStreamH264;
    if (m_h265.Holds())
        return kStreamH265;
    return m_svac.Holds() ? kStreamSVAC : kStreamUnknown;
}

void CStartCodeStatistics::Mpeg4Tally::Add(uint8_t code)
{
    if (code == kMpeg4Plane)
        ++planes;
    else if (code == kMpeg4VisualObject)
        ++visualObjects;
    else if (kMpeg4VideoObject.Has(code))
        ++objects;
    else if (kMpeg4VideoObjectLayer.Has(code))
        ++layers;
    else if (kMpeg4Reserved.Has(code))
        ++foreign;
    else if (!kMpeg4Headers.Has(code) && !kMpeg4OtherObjects.Has(code))
        ++other;
}

bool CStartCodeStatistics::Mpeg4Tally::Holds() const
{
    const bool stray = other != 0 || (foreign != 0 && 2 * foreign < planes);
    return !stray && visualObjects <= planes && layers > 0 && layers <= planes && layers <= objects &&
           planes + objects >= kEnoughMpeg4Codes;
}

void CStartCodeStatistics::Mpeg2Tally::Add(uint8_t code)
{
    if (previous == kMpeg2SequenceHeader && (code == kMpeg2Extension || code == kMpeg2Group)) {
        ++sequences;
    } else if (code == kMpeg2Picture) {
        ++pictures;
    } else if (code == kMpeg4Plane) {
        ++planes;
    } else if (kMpeg2Slice.Has(code)) {
        const bool inOrder = kMpeg2Slice.Has(previous) ? code >= previous : code == kMpeg2Slice.first;
        ++(inOrder ? goodSlices : badSlices);
        nextRowSlices += code == previous + 1;
    }
    previous = code;
}

bool CStartCodeStatistics::Mpeg2Tally::Holds() const
{
    return sequences != 0 && NearlyReaches(pictures, sequences) && NearlyReaches(goodSlices, pictures) && planes == 0 &&
           goodSlices > badSlices;
}

void CStartCodeStatistics::ParameterPairTally::Add(int type, bool isSlice)
{
    const bool endsPair = type == kPictureParameterSet && previousType == kSequenceParameterSet;
    pairSeen |= endsPair;
    if (endsPair || isSlice)
        ++units;
    previousType = type;
}

bool CStartCodeStatistics::ParameterPairTally::Holds() const
{
    return pairSeen && units >= kEnoughUnits;
}

void CStartCodeStatistics::H265Tally::Add(int type)
{
    if (kH265ParameterSet.Has(type))
        parameterSets |= 1U << (type - kH265ParameterSet.first);
    else if (kH265Slice.Has(type) || kH265RandomAccessSlice.Has(type))
        ++slices;
}

bool CStartCodeStatistics::H265Tally::Holds() const
{
    return parameterSets == 0b111 && slices >= kEnoughUnits;
}

} // namespace Tovra::Vexil
