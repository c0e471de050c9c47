/*
 * Weighs the start codes of a raw stream against five codecs at once. A code byte goes into one
 * tally per codec, and Classify asks whether a tally now looks like its codec. The first that does
 * wins, in the order MPEG-4, MPEG-2, H.264, H.265, SVAC, since one byte can be valid in several of
 * them. The MPEG-2 and parameter pair tallies also remember the code or type before, so the order
 * of the calls matters to them.
 */
#include "Driver/StartCodeStatistics.h"

#include "ESParse/H264ESParser.h"
#include "ESParse/H265ESParser.h"
#include "ESParse/MPEG2ESParser.h"
#include "ESParse/MPEG4ESParser.h"
#include "ESParse/SvacESParser.h"

namespace Tovra::Vexil {
namespace {

struct CodeRange {
    int first;
    int last;
    constexpr bool Has(int code) const { return code >= first && code <= last; }
};

// ISO/IEC 14496-2 table 6-3.
constexpr CodeRange kMpeg4VideoObject{MPEG4::kFirstVideoObject, MPEG4::kFirstVol - 1};
constexpr CodeRange kMpeg4VideoObjectLayer{MPEG4::kFirstVol, MPEG4::kLastVol};
constexpr CodeRange kMpeg4Headers{MPEG4::kVisualObjectSequence, MPEG4::kVop};
constexpr CodeRange kMpeg4Reserved{0xB7, 0xB8};
constexpr CodeRange kMpeg4OtherObjects{0xBA, 0xC3};

constexpr CodeRange kMpeg2Slice{MPEG2::kFirstSlice, MPEG2::kLastSlice};

constexpr int kEnoughUnits = 6;
constexpr int kEnoughMpeg4Codes = 5;

/// A stream may be cut anywhere, so a count may fall a tenth short of the one that it should reach.
constexpr bool NearlyReaches(int64_t count, int64_t wanted)
{
    // Whole numbers stand in for count >= 0.9 * wanted: 9 of 10 passes as 90 <= 90, 8 of 10 fails
    // as 90 <= 80, and a wanted 1 needs a full 1.
    return 9 * wanted <= 10 * count;
}

} // namespace

void CStartCodeStatistics::AddStartCode(uint8_t code)
{
    m_mpeg4.Add(code);
    m_mpeg2.Add(code);

    m_h264.Add(H264::NalType(code), H264::IsSlice(H264::NalType(code)));
    m_h265.Add(H265::NalType(code));
    m_svac.Add(Svac::NalType(code), Svac::IsSlice(Svac::NalType(code)));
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
    // The visual object and VOP codes lie inside kMpeg4Headers, so they have to be tested before
    // that range, which counts nothing.
    if (code == MPEG4::kVop)
        ++planes;
    else if (code == MPEG4::kVisualObject)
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
    // Reserved codes count as stray only while they are fewer than half the planes: 1 beside 3
    // planes does, 1 beside 2 does not.
    const bool stray = other != 0 || (foreign != 0 && 2 * foreign < planes);
    return !stray && visualObjects <= planes && layers > 0 && layers <= planes && layers <= objects &&
           planes + objects >= kEnoughMpeg4Codes;
}

void CStartCodeStatistics::Mpeg2Tally::Add(uint8_t code)
{
    if (previous == MPEG2::kSequenceHeader && (code == MPEG2::kExtension || code == MPEG2::kGroupOfPictures)) {
        ++sequences;
    } else if (code == MPEG2::kPicture) {
        ++pictures;
    } else if (code == MPEG4::kVop) {
        ++planes;
    } else if (kMpeg2Slice.Has(code)) {
        // Codes 1, 2, 2, 3 after a picture code are four good slices, as a row may hold several; a
        // fall from 3 to 1 with no other code between is a bad one.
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
    // SVAC numbers its parameter sets as H.264 does.
    const bool endsPair = type == H264::kNalPps && previousType == H264::kNalSps;
    // The pair is a unit itself, so one pair and five slices reach kEnoughUnits.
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
    if (H265::IsParameterSet(type))
        parameterSets |= 1U << (type - H265::kNalVps);
    else if (H265::IsVclNal(type))
        ++slices;
}

bool CStartCodeStatistics::H265Tally::Holds() const
{
    // All three kinds must have come, in whatever order; repeats set the same bit again.
    return parameterSets == 0b111 && slices >= kEnoughUnits;
}

} // namespace Tovra::Vexil
