#include "Component/FrameData.h"

#include "Component/ComponentValues.h"
#include "Records/PublicFrame.h"
#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {
namespace {

/// One entry of a tiled picture's block table.
struct Block {
    int16_t left, top, right, bottom;
    int32_t dataOffset;
    int32_t reserved;
};

static_assert(sizeof(Block) == 16);

int32_t AsSigned(uint32_t value)
{
    return static_cast<int32_t>(value);
}

flex_string MakeIndexedKey(const char* prefix, size_t n)
{
    return prefix + std::to_string(n);
}

long long HeaderLength(const VX_FRAME_INFO& frame)
{
    const int type = frame.streamtype;
    if (type == kStreamPS || type == kStreamHikPS || type == kStreamKXPS || type == kStreamTS)
        return 0;
    // A payload that was rebuilt in a buffer of its own has no distance from the frame.
    const uintptr_t distance =
        reinterpret_cast<uintptr_t>(frame.framebody) - reinterpret_cast<uintptr_t>(frame.framedata);
    return distance <= frame.framedatalen ? static_cast<long long>(distance) : 0;
}

void FillFrameKeys(const VX_FRAME_INFO& frame, InfoMap& info)
{
    info["frametype"] = ToComponentFrameType(frame.frametype);
    info["framesubtype"] = ToComponentFrameSubType(frame.framesubtype);
    info["encodetype"] = ToComponentEncodeType(frame.frametype, frame.encodetype);
    info["streamtype"] = ToComponentStreamType(frame.streamtype);
    info["frameseq"] = frame.frameseq;
    info["valid"] = ToComponentValid(frame.valid);
    info["framedatalen"] = AsSigned(frame.framedatalen);
    info["framebodylen"] = AsSigned(frame.framebodylen);
    info["headerlen"] = HeaderLength(frame);

    if (frame.frametype == kFrameVideo) {
        info["rate"] = frame.rate;
        info["width"] = frame.width;
        info["height"] = frame.height;
        info["deinterlace"] = ToComponentDeinterlace(frame.deinterlace);
    } else if (frame.frametype == kFrameAudio) {
        info["samplespersec"] = frame.samplespersec;
        info["bitspersample"] = frame.bitspersample;
        info["channels"] = frame.channels;
        info["bitspersec"] = static_cast<uint32_t>(frame.bitspersec);
    }
}

void FillTimeKeys(const VX_FRAME_INFO& frame, InfoMap& info)
{
    if ((frame.year | frame.month | frame.day | frame.hour | frame.minute | frame.second | frame.millisecond) != 0) {
        info["year"] = frame.year;
        info["month"] = frame.month;
        info["day"] = frame.day;
        info["hour"] = frame.hour;
        info["minute"] = frame.minute;
        info["second"] = frame.second;
        info["millisecond"] = frame.millisecond;
    }
    info["timestamp"] = AsSigned(frame.timestamp);
}

void FillSliceKeys(const VX_FRAME_INFO& frame, InfoMap& info)
{
    info["n_slice"] = frame.n_slice;
    info["m_slice"] = frame.m_slice;
    // Hosts expect the size of a block here, in place of the picture's.
    info["width"] = frame.blockwidth;
    info["height"] = frame.blockheight;

    const size_t count = size_t{frame.n_slice} * frame.m_slice;
    // The table lies in the header. A frame that only inherits its key frame's layout may have other bytes there, or
    // none.
    if (frame.blockdatasize / sizeof(Block) != count ||
        frame.blockdataoffset + frame.blockdatasize > HeaderLength(frame))
        return;
    for (size_t n = 1; n <= count; ++n) {
        const auto block = LoadUnaligned<Block>(frame.framedata + frame.blockdataoffset + (n - 1) * sizeof(Block));
        info[MakeIndexedKey("blockpos_left_", n)] = block.left;
        info[MakeIndexedKey("blockpos_top_", n)] = block.top;
        info[MakeIndexedKey("blockpos_right_", n)] = block.right;
        info[MakeIndexedKey("blockpos_bottom_", n)] = block.bottom;
        info[MakeIndexedKey("blockdata_offset_", n)] = block.dataOffset;
    }
}

void FillFisheyeKeys(const VX_FRAME_INFO& frame, InfoMap& info)
{
    info["fisheyegain"] = frame.fisheyegain;
    info["fisheyedenoiselevel"] = frame.fisheyedenoiselevel;
    info["fishinstallstyle"] = frame.fishinstallstyle;
    info["fisheyecircle_x"] = frame.fisheyecircle_x;
    info["fisheyecircle_y"] = frame.fisheyecircle_y;
    info["fisheyeradius"] = frame.fisheyeradius;
    info["fisheyecorrectmode"] = frame.fisheyecorrectmode;
}

void FillSignatureKeys(const VX_FRAME_INFO& frame, InfoMap& info)
{
    info["digtalsignaturesamplelen"] = frame.digtalsignaturesamplelen;
    info["digtalsignatureencdeclen"] = frame.digtalsignatureencdeclen;
    info["digtalsignaturedigestalgorithm"] = ToComponentDigestAlgorithm(frame.digtalsignaturedigestalgorithm);
    info["digtalsignatureencryptalogrithm"] = ToComponentEncryptAlgorithm(frame.digtalsignatureencryptalogrithm);
    info["digtalsignatureencdecptr"] = reinterpret_cast<intptr_t>(frame.digtalsignatureencdecptr);
}

void FillRatioKeys(const VX_FRAME_INFO& frame, InfoMap& info)
{
    info["ratiowidth"] = frame.ratiowidth;
    info["ratioheigth"] = frame.ratioheigth;
    info["ratioencodewidth"] = frame.ratioencodewidth;
    info["ratioencodeheight"] = frame.ratioencodeheight;
}

void FillExtensionKeys(const VX_FRAME_INFO& frame, InfoMap& info)
{
    if (frame.fogvalid != 0) {
        info["fogthmode"] = frame.fogthmode;
        info["fogthintension"] = frame.fogthintension;
        info["fogairlightmode"] = frame.fogairlightmode;
        info["fogairlightintension"] = frame.fogairlightintension;
    }
    if (frame.svcalllevels != 0) {
        info["svcalllevels"] = frame.svcalllevels;
        info["svclevelorder"] = frame.svclevelorder;
    }
    if (frame.tpcompanytype != 0) {
        info["tpcompanytype"] = frame.tpcompanytype;
        info["tpstreamheaderlen"] = frame.tpstreamheaderlen;
    }
    if (frame.matotalchannels != 0) {
        info["matotalchannels"] = frame.matotalchannels;
        info["macurchannel"] = frame.macurchannel;
    }
    if (frame.encrypttype != kEncryptNone) {
        info["encrypttype"] = frame.encrypttype;
        info["encryptlen"] = frame.encryptlen;
        info["encryptoffset"] = frame.encryptoffset;
    }
    if (frame.customchangetype != 0) {
        info["customchangetype"] = frame.customchangetype;
        info["custonchangelen"] = frame.custonchangelen;
        info["custonchangevalue"] = frame.custonchangevalue;
    }
    if (frame.ratedenominator != 0) {
        info["ratevalue"] = frame.ratevalue;
        info["ratedenominator"] = frame.ratedenominator;
    }
    if (frame.n_slice != 0 && frame.m_slice != 0)
        FillSliceKeys(frame, info);
    if (frame.fishinstallstyle != 0)
        FillFisheyeKeys(frame, info);
    if (frame.digtalsignaturesamplelen != 0)
        FillSignatureKeys(frame, info);
    if (frame.ratiowidth != 0 && frame.ratioheigth != 0)
        FillRatioKeys(frame, info);
    if (frame.rotationangle != 0)
        info["rotationangle"] = frame.rotationangle;
    if (frame.programcount != 0) {
        info["programcount"] = frame.programcount;
        info["programnumber"] = frame.programnumber;
    }
}

} // namespace

CVexilDataImpl BuildFrameData(const VX_FRAME_INFO& frame, const IndexInfo* index, const FileInfo* summary,
                              InfoMap& info)
{
    FillFrameKeys(frame, info);
    FillTimeKeys(frame, info);
    FillExtensionKeys(frame, info);
    if (index) {
        info["fileoffset"] = index->fileoffset;
        info["fileindex"] = index->fileindex;
    }
    if (summary)
        FillFileInfoKeys(*summary, info);

    CVexilDataImpl data;
    data.setBuffer(reinterpret_cast<const char*>(frame.framedata), frame.framedatalen);
    data.setStreamBuffer(reinterpret_cast<const char*>(frame.framebody), frame.framebodylen);
    return data;
}

Memory::TSharedPtr<IVexilData> ShareFrameData(const FrameInfo& frame, const ExtKXAVIFrameInfo& ext,
                                              const IndexInfo* index, const FileInfo* summary, InfoMap& info)
{
    VX_FRAME_INFO record{};
    CopyToPublicFrame(frame, record);
    CopyToPublicFrame(ext, record);
    return std::make_shared<CVexilDataImpl>(BuildFrameData(record, index, summary, info));
}

void FillFileInfoKeys(const FileInfo& summary, InfoMap& info)
{
    info["filelength"] = summary.filelength;
    info["fileduration"] = summary.fileduration;
    info["createtime"] = summary.createtime;
    info["framecount"] = summary.framecount;
    info["videocount"] = summary.videocount;
    info["audiocount"] = summary.audiocount;
    info["keyframecount"] = summary.keyframecount;
    info["maxframesize"] = summary.maxframesize;
}

} // namespace Tovra::Vexil
