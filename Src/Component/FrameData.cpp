#include "Component/FrameData.h"

#include "Component/ComponentValues.h"
#include "Records/PublicFrame.h"
#include "Tools/ByteOrder.h"

#include <span>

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

/// A key of the map, and how its value comes from a record.
template <class Record>
struct Key {
    const char* name;
    long long (*value)(const Record&);
};

template <class Member>
struct MemberOf;
template <class Record, class Value>
struct MemberOf<Value Record::*> {
    using RecordType = Record;
};

/// A member as it stands.
template <auto member>
long long Field(const typename MemberOf<decltype(member)>::RecordType& record)
{
    return record.*member;
}

/// A member in the numbers of the component framework.
template <auto member, int (*convert)(int)>
long long Converted(const VX_FRAME_INFO& frame)
{
    return convert(frame.*member);
}

/// An unsigned length that hosts read as signed.
template <auto member>
long long Signed(const VX_FRAME_INFO& frame)
{
    return AsSigned(frame.*member);
}

using FrameKey = Key<VX_FRAME_INFO>;

constexpr FrameKey kFrameKeys[] = {
    {"frametype", Converted<&VX_FRAME_INFO::frametype, ToComponentFrameType>},
    {"framesubtype", Converted<&VX_FRAME_INFO::framesubtype, ToComponentFrameSubType>},
    {"encodetype",
     [](const VX_FRAME_INFO& frame) -> long long { return ToComponentEncodeType(frame.frametype, frame.encodetype); }},
    {"streamtype", Converted<&VX_FRAME_INFO::streamtype, ToComponentStreamType>},
    {"frameseq", Field<&VX_FRAME_INFO::frameseq>},
    {"valid", [](const VX_FRAME_INFO& frame) -> long long { return ToComponentValid(frame.valid); }},
    {"framedatalen", Signed<&VX_FRAME_INFO::framedatalen>},
    {"framebodylen", Signed<&VX_FRAME_INFO::framebodylen>},
    {"headerlen", HeaderLength},
    {"timestamp", Signed<&VX_FRAME_INFO::timestamp>},
};

constexpr FrameKey kVideoKeys[] = {
    {"rate", Field<&VX_FRAME_INFO::rate>},
    {"width", Field<&VX_FRAME_INFO::width>},
    {"height", Field<&VX_FRAME_INFO::height>},
    {"deinterlace", Converted<&VX_FRAME_INFO::deinterlace, ToComponentDeinterlace>},
};

constexpr FrameKey kAudioKeys[] = {
    {"samplespersec", Field<&VX_FRAME_INFO::samplespersec>},
    {"bitspersample", Field<&VX_FRAME_INFO::bitspersample>},
    {"channels", Field<&VX_FRAME_INFO::channels>},
    {"bitspersec", [](const VX_FRAME_INFO& frame) -> long long { return static_cast<uint32_t>(frame.bitspersec); }},
};

constexpr FrameKey kDateKeys[] = {
    {"year", Field<&VX_FRAME_INFO::year>},
    {"month", Field<&VX_FRAME_INFO::month>},
    {"day", Field<&VX_FRAME_INFO::day>},
    {"hour", Field<&VX_FRAME_INFO::hour>},
    {"minute", Field<&VX_FRAME_INFO::minute>},
    {"second", Field<&VX_FRAME_INFO::second>},
    {"millisecond", Field<&VX_FRAME_INFO::millisecond>},
};

constexpr FrameKey kFogKeys[] = {
    {"fogthmode", Field<&VX_FRAME_INFO::fogthmode>},
    {"fogthintension", Field<&VX_FRAME_INFO::fogthintension>},
    {"fogairlightmode", Field<&VX_FRAME_INFO::fogairlightmode>},
    {"fogairlightintension", Field<&VX_FRAME_INFO::fogairlightintension>},
};

constexpr FrameKey kSvcKeys[] = {
    {"svcalllevels", Field<&VX_FRAME_INFO::svcalllevels>},
    {"svclevelorder", Field<&VX_FRAME_INFO::svclevelorder>},
};

constexpr FrameKey kForeignStreamKeys[] = {
    {"tpcompanytype", Field<&VX_FRAME_INFO::tpcompanytype>},
    {"tpstreamheaderlen", Field<&VX_FRAME_INFO::tpstreamheaderlen>},
};

constexpr FrameKey kChannelKeys[] = {
    {"matotalchannels", Field<&VX_FRAME_INFO::matotalchannels>},
    {"macurchannel", Field<&VX_FRAME_INFO::macurchannel>},
};

constexpr FrameKey kEncryptionKeys[] = {
    {"encrypttype", Field<&VX_FRAME_INFO::encrypttype>},
    {"encryptlen", Field<&VX_FRAME_INFO::encryptlen>},
    {"encryptoffset", Field<&VX_FRAME_INFO::encryptoffset>},
};

constexpr FrameKey kCustomChangeKeys[] = {
    {"customchangetype", Field<&VX_FRAME_INFO::customchangetype>},
    {"custonchangelen", Field<&VX_FRAME_INFO::custonchangelen>},
    {"custonchangevalue", Field<&VX_FRAME_INFO::custonchangevalue>},
};

constexpr FrameKey kExactRateKeys[] = {
    {"ratevalue", Field<&VX_FRAME_INFO::ratevalue>},
    {"ratedenominator", Field<&VX_FRAME_INFO::ratedenominator>},
};

constexpr FrameKey kSliceKeys[] = {
    {"n_slice", Field<&VX_FRAME_INFO::n_slice>},
    {"m_slice", Field<&VX_FRAME_INFO::m_slice>},
    // Hosts expect the size of a block here, in place of the picture's.
    {"width", Field<&VX_FRAME_INFO::blockwidth>},
    {"height", Field<&VX_FRAME_INFO::blockheight>},
};

constexpr FrameKey kFisheyeKeys[] = {
    {"fisheyegain", Field<&VX_FRAME_INFO::fisheyegain>},
    {"fisheyedenoiselevel", Field<&VX_FRAME_INFO::fisheyedenoiselevel>},
    {"fishinstallstyle", Field<&VX_FRAME_INFO::fishinstallstyle>},
    {"fisheyecircle_x", Field<&VX_FRAME_INFO::fisheyecircle_x>},
    {"fisheyecircle_y", Field<&VX_FRAME_INFO::fisheyecircle_y>},
    {"fisheyeradius", Field<&VX_FRAME_INFO::fisheyeradius>},
    {"fisheyecorrectmode", Field<&VX_FRAME_INFO::fisheyecorrectmode>},
};

constexpr FrameKey kSignatureKeys[] = {
    {"digtalsignaturesamplelen", Field<&VX_FRAME_INFO::digtalsignaturesamplelen>},
    {"digtalsignatureencdeclen", Field<&VX_FRAME_INFO::digtalsignatureencdeclen>},
    {"digtalsignaturedigestalgorithm",
     Converted<&VX_FRAME_INFO::digtalsignaturedigestalgorithm, ToComponentDigestAlgorithm>},
    {"digtalsignatureencryptalogrithm",
     Converted<&VX_FRAME_INFO::digtalsignatureencryptalogrithm, ToComponentEncryptAlgorithm>},
    {"digtalsignatureencdecptr",
     [](const VX_FRAME_INFO& frame) -> long long {
         return reinterpret_cast<intptr_t>(frame.digtalsignatureencdecptr);
     }},
};

constexpr FrameKey kRatioKeys[] = {
    {"ratiowidth", Field<&VX_FRAME_INFO::ratiowidth>},
    {"ratioheigth", Field<&VX_FRAME_INFO::ratioheigth>},
    {"ratioencodewidth", Field<&VX_FRAME_INFO::ratioencodewidth>},
    {"ratioencodeheight", Field<&VX_FRAME_INFO::ratioencodeheight>},
};

constexpr FrameKey kRotationKeys[] = {{"rotationangle", Field<&VX_FRAME_INFO::rotationangle>}};

constexpr FrameKey kProgramKeys[] = {
    {"programcount", Field<&VX_FRAME_INFO::programcount>},
    {"programnumber", Field<&VX_FRAME_INFO::programnumber>},
};

bool HasDate(const VX_FRAME_INFO& frame)
{
    return (frame.year | frame.month | frame.day | frame.hour | frame.minute | frame.second | frame.millisecond) != 0;
}

bool HasSlices(const VX_FRAME_INFO& frame)
{
    return frame.n_slice != 0 && frame.m_slice != 0;
}

/// Keys that a frame has only when it carries what they describe.
struct KeyGroup {
    bool (*present)(const VX_FRAME_INFO&);
    std::span<const FrameKey> keys;
};

// A later group may write a key again: a tiled picture gives its block size as width and height.
constexpr KeyGroup kFrameKeyGroups[] = {
    {[](const VX_FRAME_INFO&) { return true; }, kFrameKeys},
    {[](const VX_FRAME_INFO& frame) { return frame.frametype == kFrameVideo; }, kVideoKeys},
    {[](const VX_FRAME_INFO& frame) { return frame.frametype == kFrameAudio; }, kAudioKeys},
    {HasDate, kDateKeys},
    {[](const VX_FRAME_INFO& frame) { return frame.fogvalid != 0; }, kFogKeys},
    {[](const VX_FRAME_INFO& frame) { return frame.svcalllevels != 0; }, kSvcKeys},
    {[](const VX_FRAME_INFO& frame) { return frame.tpcompanytype != 0; }, kForeignStreamKeys},
    {[](const VX_FRAME_INFO& frame) { return frame.matotalchannels != 0; }, kChannelKeys},
    {[](const VX_FRAME_INFO& frame) { return frame.encrypttype != kEncryptNone; }, kEncryptionKeys},
    {[](const VX_FRAME_INFO& frame) { return frame.customchangetype != 0; }, kCustomChangeKeys},
    {[](const VX_FRAME_INFO& frame) { return frame.ratedenominator != 0; }, kExactRateKeys},
    {HasSlices, kSliceKeys},
    {[](const VX_FRAME_INFO& frame) { return frame.fishinstallstyle != 0; }, kFisheyeKeys},
    {[](const VX_FRAME_INFO& frame) { return frame.digtalsignaturesamplelen != 0; }, kSignatureKeys},
    {[](const VX_FRAME_INFO& frame) { return frame.ratiowidth != 0 && frame.ratioheigth != 0; }, kRatioKeys},
    {[](const VX_FRAME_INFO& frame) { return frame.rotationangle != 0; }, kRotationKeys},
    {[](const VX_FRAME_INFO& frame) { return frame.programcount != 0; }, kProgramKeys},
};

constexpr Key<FileInfo> kFileInfoKeys[] = {
    {"filelength", Field<&FileInfo::filelength>},       {"fileduration", Field<&FileInfo::fileduration>},
    {"createtime", Field<&FileInfo::createtime>},       {"framecount", Field<&FileInfo::framecount>},
    {"videocount", Field<&FileInfo::videocount>},       {"audiocount", Field<&FileInfo::audiocount>},
    {"keyframecount", Field<&FileInfo::keyframecount>}, {"maxframesize", Field<&FileInfo::maxframesize>},
};

template <class Record>
void WriteKeys(std::span<const Key<Record>> keys, const Record& record, InfoMap& info)
{
    for (const Key<Record>& key : keys)
        info[key.name] = key.value(record);
}

void WriteBlockKeys(const VX_FRAME_INFO& frame, InfoMap& info)
{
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

} // namespace

CVexilDataImpl BuildFrameData(const VX_FRAME_INFO& frame, const IndexInfo* index, const FileInfo* summary,
                              InfoMap& info)
{
    for (const KeyGroup& group : kFrameKeyGroups) {
        if (group.present(frame))
            WriteKeys(group.keys, frame, info);
    }
    if (HasSlices(frame))
        WriteBlockKeys(frame, info);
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
    WriteKeys<FileInfo>(kFileInfoKeys, summary, info);
}

} // namespace Tovra::Vexil
