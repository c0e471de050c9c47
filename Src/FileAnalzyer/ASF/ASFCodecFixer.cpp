#include "FileAnalzyer/ASF/ASFCodecFixer.h"

#include "ESParse/H264ESParser.h"
#include "ESParse/MPEG4ESParser.h"
#include "ESParse/StartCode.h"
#include "StreamAnalzyer/Company/N264.h"
#include "Tools/ByteSearch.h"

namespace Tovra::Vexil {
namespace {

constexpr size_t kSmallKeyFrameLimit = 100;
/// A non-IDR slice of nal_ref_idc 3.
constexpr uint8_t kReferenceSliceHeader = 0x61;

bool StartsWithMpeg4Header(ByteSpan object)
{
    const uint32_t word = FirstWord(object);
    return word == StartCodeWord(MPEG4::kVisualObjectSequence) || word == StartCodeWord(MPEG4::kFirstVideoObject);
}

/// A small picture whose units have lengths in place of start codes shows no slice either, nor does a scrap of one.
bool IsBareParameterSets(ByteSpan object, const FrameInfo& frame)
{
    return object.size() < kSmallKeyFrameLimit && !frame.markflag && FindStartCode(object) < object.size() &&
           !CH264ESParser().HasPicture(object);
}

/// Empty when memory runs out.
ByteSpan Join(ByteSpan head, ByteSpan bytes, CBlockList& copies)
{
    const uint8_t* joined = copies.AddJoined(head, bytes);
    return joined ? ByteSpan(joined, head.size() + bytes.size()) : ByteSpan();
}

/// The frame stays as it is, and the body, right behind it, is the plain H.264.
int ExtractN264(ByteSpan object, CBlockList& copies, FrameInfo& frame)
{
    CByteBuffer units;
    const ByteSpan both = ExtractN264Nalus(object, units) == kOk ? Join(object, units.Bytes(), copies) : ByteSpan();
    if (both.empty())
        return kErrOutOfMemory;
    frame.SetData(both.first(object.size()));
    frame.SetBody(both.subspan(object.size()));
    frame.encodetype = kEncodeH264;
    return kOk;
}

} // namespace

CASFCodecFixer::Fixup CASFCodecFixer::Choose(ByteSpan object, const FrameInfo& frame)
{
    if (object.empty())
        return Fixup::None;
    if (frame.frametype == kFrameAudio)
        return frame.encodetype == kEncodeAAC && m_header.GetAacConfig(frame) ? Fixup::AdtsHeader : Fixup::None;

    switch (frame.encodetype) {
    case kEncodeMPEG4:
        return frame.framesubtype == kSubtypeI && !StartsWithMpeg4Header(object) ? Fixup::CodecData : Fixup::None;
    case kEncodeH264:
        return ChooseForH264(object, frame);
    case kEncodeN264:
        return Fixup::N264Units;
    default:
        return Fixup::None;
    }
}

/// One family of recorders writes its parameter sets once, as a key frame of their own, and P slices with a NAL header
/// that decoders refuse.
CASFCodecFixer::Fixup CASFCodecFixer::ChooseForH264(ByteSpan object, const FrameInfo& frame)
{
    const bool keyFrame = frame.framesubtype == kSubtypeI;
    if (keyFrame && IsBareParameterSets(object, frame)) {
        if (m_parameterSets.empty())
            m_parameterSets.assign(object.begin(), object.end());
        return Fixup::None;
    }
    if (m_parameterSets.empty())
        return Fixup::None;
    if (keyFrame)
        return Fixup::ParameterSets;
    return object.size() > kStartCodeSize && LoadBE24(object.data()) == 1 ? Fixup::SliceHeader : Fixup::None;
}

int CASFCodecFixer::Fix(Fixup fixup, std::span<uint8_t> object, CBlockList& copies, FrameInfo& frame) const
{
    ByteSpan bytes = object;
    switch (fixup) {
    case Fixup::None:
        break;
    case Fixup::AdtsHeader:
        bytes = AddAdtsFrame(*m_header.GetAacConfig(frame), object, copies);
        break;
    case Fixup::CodecData:
        bytes = Join(m_header.GetVideoCodecData(), object, copies);
        break;
    case Fixup::ParameterSets:
        bytes = Join(m_parameterSets, object, copies);
        break;
    case Fixup::SliceHeader:
        object[kStartCodeSize] = kReferenceSliceHeader;
        break;
    case Fixup::N264Units:
        return ExtractN264(object, copies, frame);
    }
    frame.SetData(bytes);
    frame.SetBody(bytes);
    return bytes.size() < object.size() ? kErrOutOfMemory : kOk;
}

} // namespace Tovra::Vexil
