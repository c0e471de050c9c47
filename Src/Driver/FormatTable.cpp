/*
 * Answers questions about a stream type from one constant table: which analyzers to build for it,
 * which parse type to report and which names stand for it. The two factories and the parse type
 * lookup start from a number and share FindFormat, which falls back to the unknown row. The name
 * lookup runs the other way, and its result can be passed to the other three. Nothing here changes
 * at run time, so the calls need no order, and supporting another format comes down to adding a
 * row.
 */
#include "Driver/FormatTable.h"

#include "FileAnalzyer/AAC/AACFile.h"
#include "FileAnalzyer/ASF/ASFFile.h"
#include "FileAnalzyer/DvrFiles.h"
#include "FileAnalzyer/FLV/FLVFile.h"
#include "FileAnalzyer/HikPrivateFile.h"
#include "FileAnalzyer/IFV/IfvFile.h"
#include "FileAnalzyer/KXOldFile.h"
#include "FileAnalzyer/KaerFile.h"
#include "FileAnalzyer/KxavFiles.h"
#include "FileAnalzyer/MP3/MP3File.h"
#include "FileAnalzyer/MP4/MP4File.h"
#include "FileAnalzyer/PS/KXPSFile.h"
#include "FileAnalzyer/PS/PSFile.h"
#include "FileAnalzyer/RawFiles.h"
#include "FileAnalzyer/RiffFiles.h"
#include "FileAnalzyer/StarFile.h"
#include "FileAnalzyer/TS/TSFile.h"
#include "StreamAnalzyer/Company/CrearoStream.h"
#include "StreamAnalzyer/Company/DongYangStream.h"
#include "StreamAnalzyer/Company/H3cStream.h"
#include "StreamAnalzyer/Company/IfvStream.h"
#include "StreamAnalzyer/Company/LiyuanStream.h"
#include "StreamAnalzyer/Company/RaraStream.h"
#include "StreamAnalzyer/Company/StarStreamEx.h"
#include "StreamAnalzyer/Company/XGZTStream.h"
#include "StreamAnalzyer/MPEG-2/HikPsStream.h"
#include "StreamAnalzyer/MPEG-2/TSStream.h"
#include "StreamAnalzyer/RTP/RTPStream.h"

#include <algorithm>
#include <array>

namespace Tovra::Vexil {
namespace {

// One row of the table. Rows are filled by position, so a field inserted in the middle would shift
// the values of the rows below; a new one belongs at the end, with a default.
struct Format {
    int streamType;
    // Places left out become empty views. "3GP", "MOV" and "MP4" already fill all three, so a
    // fourth alias for one type needs a longer array.
    std::array<std::string_view, 3> names;
    // Listed by hand and not derived from the two pointers: kStreamKaer has both factories yet
    // reports kParseNone, while kStreamKXPT has neither and reports kParseBoth.
    int parseType;
    // Null when the row ends before it. A format with only a file analyzer has to write nullptr
    // here to reach the next field.
    std::unique_ptr<IStreamAnalzyer> (*createStream)() = nullptr;
    std::unique_ptr<IFileAnalzyer> (*createFile)() = nullptr;
};

// The return type names the interface, so each instantiation has the one signature that the table
// can store. The caller destroys the object through that interface, which therefore needs a
// virtual destructor.
template <class Analyzer>
std::unique_ptr<IStreamAnalzyer> Stream()
{
    return std::make_unique<Analyzer>();
}

template <class Analyzer>
std::unique_ptr<IFileAnalzyer> File()
{
    return std::make_unique<Analyzer>();
}

// Numbers that have a parse type and nothing else.
constexpr int kReservedType10 = 10;
constexpr int kReservedType24 = 24;
constexpr int kReservedType27 = 27;
constexpr int kReservedType151 = 151;

// Searches take the first row that fits, so a type or name repeated further down would never be
// found there. A name need not sit in the row it resembles: "H263" belongs to the kStreamH264 row,
// while kStreamH263 has no name and no factory. The reserved numbers have rows because without one
// they would report the kParseNone of the unknown row.
constexpr Format kFormats[] = {
    {kStreamUnknown, {"UNKNOWN"}, kParseNone},
    {kStreamMPEG4Old, {}, kParseBoth, Stream<CRawMPEG4Stream>, File<CRawMPEG4File>},
    {kStreamKXPT, {"KXPT"}, kParseBoth},
    {kStreamNew, {"NEW"}, kParseBoth},
    {kStreamHB, {"HB"}, kParseStream},
    {kStreamAudio, {"AUDIO"}, kParseBoth},
    {kStreamPS, {"PSSTD", "PS"}, kParseBoth, Stream<CPSStream>, File<CPSFile>},
    {kStreamKXAV, {"KXSTD", "KXAV"}, kParseBoth, Stream<CKXAVStream>, File<CKXAVFile>},
    {kStreamASF, {"ASF", "WMV"}, kParseFile, nullptr, File<CASFFile>},
    {kReservedType10, {}, kParseFile},
    {kStreamRaw, {"RAW"}, kParseBoth},
    {kStreamTS, {"TSSTD", "TS"}, kParseBoth, Stream<CTSStream>, File<CTSFile>},
    {kStreamSVC, {"SVC"}, kParseBoth},
    {kStreamAVI, {"AVI"}, kParseBoth, Stream<CAVIStream>, File<CAVIFile>},
    {kStreamMP4, {"3GP", "MOV", "MP4"}, kParseFile, nullptr, File<CMP4File>},
    {kStreamCGI, {"CGI"}, kParseBoth},
    {kStreamWAV, {"WAV"}, kParseBoth, Stream<CWavStream>, File<CWavFile>},
    {kStreamFLV, {"FLV"}, kParseBoth, Stream<CFlvStream>, File<CFLVFile>},
    {kStreamMKV, {"MKV"}, kParseFile},
    {kStreamRTP, {"RTP"}, kParseStream, Stream<CRTPStream>},
    {kStreamMPEG4, {"MPEG4"}, kParseBoth, Stream<CRawMPEG4Stream>, File<CRawMPEG4File>},
    {kStreamH264, {"H263", "H264", "AVC"}, kParseBoth, Stream<CRawH264Stream>, File<CRawH264File>},
    {kStreamH265, {"H265", "HEVC"}, kParseBoth, Stream<CRawH265Stream>, File<CRawH265File>},
    {kReservedType24, {}, kParseBoth},
    {kStreamMPEG2, {"MPEG2"}, kParseBoth, Stream<CRawMPEG2Stream>, File<CRawMPEG2File>},
    {kStreamSVAC, {"SVAC"}, kParseBoth, Stream<CRawSvacStream>, File<CRawSvacFile>},
    {kReservedType27, {}, kParseFile},
    {kStreamVOB, {"VOB"}, kParseStream},
    {kStreamH263, {}, kParseBoth},
    {kStreamRM, {"RM", "RMVB"}, kParseStream},
    {kStreamKXPS, {"KXPS"}, kParseBoth, Stream<CPSStream>, File<CKXPSFile>},
    {kStreamHengYi, {"HENGYI"}, kParseBoth, Stream<CHengYiStream>, File<CHengYiFile>},
    {kStreamHuangHe, {"HUANGHE"}, kParseBoth, Stream<CHuangHeStream>, File<CHuangHeFile>},
    {kStreamLangChi, {"LANGCHI"}, kParseBoth, Stream<CLangChiStream>, File<CLangChiFile>},
    {kStreamTdwy, {"TDWY"}, kParseBoth, Stream<CTdwyStream>, File<CTdwyFile>},
    {kStreamDali, {"DALI"}, kParseBoth, Stream<CDaliStream>, File<CDaliFile>},
    {kStreamLvff, {"LVFF"}, kParseBoth, Stream<CLvffStream>, File<CLvffFile>},
    {kStreamH3c, {"H3C"}, kParseStream, Stream<CH3cStream>},
    {kStreamFengDa, {"FENGDA"}, kParseNone},
    {kStreamMdvrx, {"MDVRX"}, kParseBoth, Stream<CMdvrxStream>, File<CMdvrxFile>},
    {kStreamPu8000, {"PU8000"}, kParseBoth, Stream<CPu8000Stream>, File<CPu8000File>},
    {kStreamDvr, {"DVR"}, kParseBoth, Stream<CDvrStream>, File<CDvrFile>},
    {kStreamIFV, {"IFV"}, kParseBoth, Stream<CIfvStream>, File<CIfvFile>},
    {kStream264DV, {"264DV"}, kParseBoth},
    {kStreamZwsj, {"ZWSJ"}, kParseBoth, Stream<CZwsjStream>, File<CZwsjFile>},
    {kStreamSanli, {"SANLI"}, kParseBoth, Stream<CSanliStream>, File<CSanliFile>},
    {kStreamHikPrivate, {"HIKPRIV"}, kParseBoth, Stream<CHikPrivateStream>, File<CHikPrivateFile>},
    {kStreamHikPS, {"HIKPS"}, kParseBoth, Stream<CHikPsStream>, File<CPSFile>},
    {kStreamStar, {"STAR"}, kParseBoth, Stream<CStarStream>, File<CStarFile>},
    {kStreamLiyuan, {"LIYUAN"}, kParseStream, Stream<CLiyuanStream>},
    {kStreamKaer, {"KAER"}, kParseNone, Stream<CKaerStream>, File<CKaerFile>},
    {kStreamRara, {}, kParseStream, Stream<CRaraStream>},
    {kStreamZLAV, {}, kParseBoth, Stream<CZLAVStream>, File<CZLAVFile>},
    {kReservedType151, {}, kParseStream},
    {kStreamStarEx, {}, kParseStream, Stream<CStarStreamEx>},
    {kStreamDongYang, {}, kParseStream, Stream<CDongYangStream>},
    {kStreamCrearo, {}, kParseStream, Stream<CCrearoStream>},
    {kStreamMP3, {}, kParseFile, nullptr, File<CMP3File>},
    {kStreamAAC, {}, kParseFile, nullptr, File<CAACFile>},
    {kStreamXGZT, {}, kParseStream, Stream<CXGZTStream>},
    {kStreamKXOld, {}, kParseStream, Stream<CKXOldStream>, File<CKXOldFile>},
};

const Format& FindFormat(int streamType)
{
    const Format* format = std::ranges::find(kFormats, streamType, &Format::streamType);
    // An unlisted number gets the unknown row, hence kParseNone and two null factories. The
    // constant serves as an index here, so that row must stay at the position equal to its value.
    return format != std::end(kFormats) ? *format : kFormats[kStreamUnknown];
}

} // namespace

std::unique_ptr<IStreamAnalzyer> CreateStreamAnalyzer(int streamType)
{
    const auto create = FindFormat(streamType).createStream;
    // Null covers both an unlisted number and a listed type without a stream analyzer, such as
    // kStreamASF; calling through the empty pointer would be undefined.
    return create ? create() : nullptr;
}

// The class may belong to another family than the stream side: kStreamKXPS pairs CPSStream with
// CKXPSFile, and kStreamHikPS pairs CHikPsStream with CPSFile.
std::unique_ptr<IFileAnalzyer> CreateFileAnalyzer(int streamType)
{
    const auto create = FindFormat(streamType).createFile;
    return create ? create() : nullptr;
}

int GetParseTypeByStreamType(int streamType)
{
    return FindFormat(streamType).parseType;
}

int GetStreamTypeByName(std::string_view name)
{
    // An empty name meets an unused place in the first row, which is the right answer for it.
    for (const Format& format : kFormats) {
        // The comparison is exact and case-sensitive: "PS" is found in the second place of its
        // row, "ps" nowhere.
        if (std::ranges::find(format.names, name) != format.names.end())
            return format.streamType;
    }
    return kStreamUnknown;
}

} // namespace Tovra::Vexil
