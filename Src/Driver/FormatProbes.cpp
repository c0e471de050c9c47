#include "Driver/FormatProbes.h"

#include "AVTool/Adts.h"
#include "AVTool/HikMediaHeader.h"
#include "AVTool/Id3Tag.h"
#include "AVTool/KxAudio.h"
#include "AVTool/MpegAudio.h"
#include "AVTool/RiffFormats.h"
#include "FileAnalzyer/ASF/ASFObject.h"
#include "StreamAnalzyer/Company/CrearoStream.h"
#include "StreamAnalzyer/Company/DaliStream.h"
#include "StreamAnalzyer/Company/DvrStream.h"
#include "StreamAnalzyer/Company/H3cStream.h"
#include "StreamAnalzyer/Company/HikPrivateStream.h"
#include "StreamAnalzyer/Company/HuangHeStream.h"
#include "StreamAnalzyer/Company/LangChiStream.h"
#include "StreamAnalzyer/Company/LiyuanStream.h"
#include "StreamAnalzyer/Company/Pu8000Stream.h"
#include "StreamAnalzyer/Company/RaraStream.h"
#include "StreamAnalzyer/Company/SanliStream.h"
#include "StreamAnalzyer/Company/StarStreamEx.h"
#include "StreamAnalzyer/Company/TdwyStream.h"
#include "StreamAnalzyer/Company/XGZTStream.h"
#include "StreamAnalzyer/MPEG-2/PESParser.h"
#include "StreamAnalzyer/MPEG-2/PSSyntax.h"
#include "StreamAnalzyer/MPEG-2/TSPacket.h"
#include "StreamAnalzyer/Native/KXAVStream.h"
#include "StreamAnalzyer/Native/KXPTStream.h"
#include "StreamAnalzyer/Native/NewStream.h"
#include "StreamAnalzyer/Native/ZLAVStream.h"
#include "Tools/ByteOrder.h"
#include "Tools/ByteSearch.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace Tovra::Vexil {
namespace {

using namespace std::string_view_literals;

/// No more is kept of a stream that has not been recognised.
constexpr int64_t kMaxLookahead = 4 * 1024 * 1024;

constexpr int kEnoughAdtsFrames = 5;

constexpr uint32_t kLastPESStartCode = 0x1FF;

int If(bool holds, int streamType)
{
    return holds ? streamType : kStreamUnknown;
}

constexpr uint32_t FirstWordOf(const Guid& guid)
{
    return uint32_t{guid[0]} << 24 | guid[1] << 16 | guid[2] << 8 | guid[3];
}

/// The word that follows a frame of `headSize` bytes plus the little-endian length at `lengthPos`.
std::optional<uint32_t> WordAfterFrame(CCandidate& at, int lengthPos, int headSize, uint32_t lengthMask = UINT32_MAX)
{
    const auto length = at.LE32(lengthPos);
    return length ? at.BE32(int64_t{headSize} + (*length & lengthMask)) : std::nullopt;
}

bool IsKXOldHead(uint32_t word)
{
    return word == kKxAudioHead || IsNewVideoHead(word);
}

bool IsKXOldVideoFrame(CCandidate& at)
{
    constexpr uint32_t kLengthMask = 0xFFFFFF;
    return std::ranges::any_of(kNewVariants, [&at](const NewVariant& variant) {
        const auto headSize = static_cast<int>(variant.HeaderSize(at.Window()));
        const auto payload = at.BE32(headSize);
        return payload && MarksNewPayload(*payload) &&
               IsKXOldHead(WordAfterFrame(at, variant.LengthPos(at.Window()), headSize, kLengthMask).value_or(0));
    });
}

/// The length leads to the next head from the end of either form of the header.
bool IsKXOldAudioFrame(CCandidate& at)
{
    const uint8_t* header = at.At(0, kKxAudioHeaderSize);
    const auto wordBehind = [&](uint32_t headerSize) {
        return at.BE32(KxAudioFrameLength({header, kKxAudioHeaderSize}, headerSize)).value_or(0);
    };
    return header &&
           (wordBehind(kKxAudioHeaderSize) == kKxAudioHead || IsKXOldHead(wordBehind(kKxAudioLongHeaderSize)));
}

/// The end of the program-stream unit at `pos` (ISO/IEC 13818-1 2.5.3).
std::optional<int64_t> PsUnitEnd(CCandidate& at, int64_t pos)
{
    constexpr int kSystemHeaderSize = 12;
    constexpr int kStreamEntrySize = 3;
    constexpr int kMaxStreamEntries = 256;

    const auto code = at.BE32(pos);
    if (code == kPackStartCode) {
        const uint8_t* pack = at.At(pos, kPackHeaderSize);
        return pack ? std::optional<int64_t>(pos + PackHeaderLength({pack, kPackHeaderSize})) : std::nullopt;
    }
    if (code == kSystemHeaderCode) {
        pos += kSystemHeaderSize;
        for (int i = 0; i < kMaxStreamEntries && (at.Byte(pos).value_or(0) & 0x80) != 0; ++i)
            pos += kStreamEntrySize;
        return pos;
    }
    const uint8_t* prefix = at.At(pos, kPESPrefixSize);
    return prefix ? std::optional<int64_t>(
                        pos + DeclaredPESLength(std::span<const uint8_t, kPESPrefixSize>(prefix, kPESPrefixSize)))
                  : std::nullopt;
}

bool IsTransportStream(CCandidate& at)
{
    constexpr int kFurtherPackets = 10;
    for (int i = 1; i <= kFurtherPackets; ++i) {
        if (at.Byte(int64_t{i} * kTSPacketSize) != kTSSyncByte)
            return false;
    }
    return true;
}

bool IsPu8000Frame(CCandidate& at)
{
    const bool media = at.LE32(CPu8000Stream::kClassPos) == CPu8000Stream::kClassMedia;
    const auto length = media ? at.LE32(CPu8000Stream::kLengthPos) : std::nullopt;
    return length && at.Matches(int64_t{CPu8000Stream::kHeadSize} + *length, "\1\0\0\0\1\0\0\0"sv);
}

bool IsHikPrivateGroup(CCandidate& at)
{
    constexpr int kGroupSize = CHikPrivateStream::kGroupHeaderSize;
    constexpr int kBlockSize = CHikPrivateStream::kBlockHeaderSize;
    const uint8_t* bytes = at.At(0, kGroupSize + kBlockSize);
    int width = 0;
    int height = 0;
    return bytes &&
           CHikPrivateStream::CheckGroupHeader(std::span<const uint8_t, kGroupSize>(bytes, kGroupSize), width,
                                               height) &&
           CHikPrivateStream::CheckBlockHeader(std::span<const uint8_t, kBlockSize>(bytes + kGroupSize, kBlockSize),
                                               width, height);
}

/// The "IMKH" media header names the container that follows it, and for none the video codec.
int HikMediaHeaderType(CCandidate& at)
{
    enum Codec { kMpeg4 = 3, kH264 = 0x100 };

    const uint8_t* header = at.At(0, kHikMediaHeaderSize);
    if (!header)
        return kStreamUnknown;
    const HikMediaInfo media = *ReadHikMediaHeader({header, kHikMediaHeaderSize});
    switch (media.container) {
    case HikContainer::None:
        return media.videoCodec == kMpeg4 ? kStreamMPEG4 : If(media.videoCodec == kH264, kStreamH264);
    case HikContainer::Private:
        return kStreamHikPrivate;
    case HikContainer::ProgramStream:
        return kStreamHikPS;
    case HikContainer::Mp4:
        return kStreamMP4;
    case HikContainer::Asf:
        return kStreamASF;
    default:
        return kStreamUnknown;
    }
}

bool IsTdwyFrame(CCandidate& at)
{
    const auto next = WordAfterFrame(at, CTdwyStream::kLengthPos, CTdwyStream::kVideoHeadSize);
    constexpr std::array kNextWords{CTdwyStream::kVideoWord, CTdwyStream::kAudioWord, CTdwyStream::kOtherWord};
    return next && std::ranges::find(kNextWords, *next) != kNextWords.end();
}

bool IsLiyuanPacket(CCandidate& at)
{
    constexpr std::array kPacketKinds{CLiyuanStream::kKindMPEG4, CLiyuanStream::kKindN264, CLiyuanStream::kKindOpaque1,
                                      CLiyuanStream::kKindOpaque2, CLiyuanStream::kKindFragment};
    return std::ranges::count(kPacketKinds, at.Byte(CLiyuanStream::kKindPos).value_or(0)) != 0;
}

bool IsHuangHeFrame(CCandidate& at)
{
    constexpr int kFirstMarkPos = 12;
    constexpr int kSecondMarkPos = 40;
    return at.LE32(kFirstMarkPos) == 0x06070809U && at.LE32(kSecondMarkPos) == 0x0A0B0C0DU;
}

/// The length is big-endian and counts the whole frame.
bool IsCrearoFrame(CCandidate& at)
{
    const auto size = at.BE32(CCrearoStream::kLengthPos);
    return size && at.BE32(*size) == CCrearoStream::kHeadWord;
}

bool IsKxavHead(CCandidate& at)
{
    return CKXAVStream::IsValidHeader(at.At(0, kKxavHeadSize));
}

bool IsZlavHead(CCandidate& at)
{
    return CZLAVStream::IsValidKxavHeader(at.At(0, kKxavHeadSize));
}

bool IsLangChiExtension(CCandidate& at)
{
    return at.Matches(0, CLangChiStream::kExtensionTag) &&
           at.At(0, CLangChiStream::kExtendedHeadSize - CLangChiStream::kHeadSize);
}

/// MP3 files and HLS audio segments both begin with an ID3v2 tag; the header behind it tells them apart. When the
/// stream ends first, or the tag is too long to wait for, it counts as MP3.
int TaggedAudioType(CCandidate& at)
{
    const uint8_t* tag = at.At(0, kId3v2HeaderSize);
    const uint8_t* behind = tag ? at.At(Id3v2TagLength({tag, kId3v2HeaderSize}), kAdtsSyncSize) : nullptr;
    if (!behind) {
        at.SetTypeAtEnd(kStreamMP3);
        return If(at.Needed() == 0, kStreamMP3);
    }
    return HasAdtsSync(uint32_t{LoadBE16(behind)} << 16) ? kStreamAAC : kStreamMP3;
}

/// A frame whose length leads to a second header of the same version, layer and rate.
bool IsMpegAudioStart(CCandidate& at)
{
    const uint8_t* first = at.At(0, kMpegAudioHeaderSize);
    const auto header = first ? ReadMpegAudioHeader({first, kMpegAudioHeaderSize}) : std::nullopt;
    if (!header || !header->OpensStream())
        return false;
    const uint8_t* next = at.At(header->FrameLength(), kMpegAudioHeaderSize);
    return next && header->IsFollowedBy(*ReadMpegAudioHeader({next, kMpegAudioHeaderSize}));
}

using Memory = CFormatProbes::Memory;

int Recur(Memory& memory, int& count, int times, int streamType)
{
    ++memory.hints;
    return If(++count >= times, streamType);
}

/// Two units whose lengths lead straight to another unit make a program stream.
int ConfirmProgramStream(CCandidate& at, Memory& memory)
{
    for (int64_t pos = 0;;) {
        const auto end = PsUnitEnd(at, pos);
        if (!end || !IsPSUnitCode(at.BE32(*end).value_or(0)))
            return kStreamUnknown;
        const int64_t link = at.Offset() + pos;
        if (memory.firstPsLink.value_or(link) != link)
            return kStreamPS;
        memory.firstPsLink = link;
        ++memory.hints;
        pos = *end;
    }
}

int ConfirmKxAudio(CCandidate& at, Memory& memory)
{
    return IsKXOldAudioFrame(at) ? Recur(memory, memory.kxAudioFrames, 12, kStreamKXOld) : kStreamUnknown;
}

int ConfirmStarEx(CCandidate& at, Memory& memory)
{
    const uint32_t kind = at.LE32(CStarStreamEx::kKindPos).value_or(0);
    return CStarStreamEx::IsHeadKind(kind) ? Recur(memory, memory.starExHeads, 3, kStreamStarEx) : kStreamUnknown;
}

/// Follows one run of frames. Containers carry such runs too, so only one that opens the stream decides at once.
int ConfirmAdts(CCandidate& at, Memory& memory)
{
    const uint8_t* header = at.Offset() >= memory.adtsRunEnd ? at.At(0, kAdtsHeaderSize) : nullptr;
    const uint32_t frameLength = header ? ReadAdtsFrameLength({header, kAdtsHeaderSize}) : 0;
    if (frameLength <= kAdtsHeaderSize)
        return kStreamUnknown;

    if (at.Offset() != memory.adtsRunEnd) {
        memory.adtsRunStart = at.Offset();
        memory.adtsFrames = 0;
    }
    memory.adtsRunEnd = at.Offset() + frameLength;
    return If(++memory.adtsFrames >= kEnoughAdtsFrames && memory.adtsRunStart == 0, kStreamAAC);
}

constexpr WordRange Word(uint32_t window)
{
    return {window, window};
}

/// The words that begin with the first three bytes of `prefix`.
constexpr WordRange Prefixed(uint32_t prefix)
{
    return {prefix & 0xFFFFFF00, prefix | 0xFF};
}

/// A word that stands for a format once it has come `times` times, at any positions. A row `kWithAbove` counts
/// together with the row above it.
struct RecurringWord {
    WordRange words;
    int times;
    int streamType;
    bool withAbove = false;
};

constexpr bool kWithAbove = true;

constexpr RecurringWord kRecurringWords[] = {
    {Word(kKxptHead), 3, kStreamKXOld},
    {Word(kHbBlockHead), 6, kStreamKXOld},
    {Word(FourCC("ftyp")), 2, kStreamMP4},
    {Word(FourCC("moov")), 2, kStreamMP4, kWithAbove},
    {Word(FourCC("mdat")), 2, kStreamMP4, kWithAbove},
    {Word(CH3cStream::kHeadWord), 6, kStreamH3c},
    {Word(CDaliStream::kHeadWord), 6, kStreamDali},
    {Word(FourCC("LVFF")), 2, kStreamLvff},
    {Word(FourCC("lvf ")), 2, kStreamLvff, kWithAbove},
    {Word(FourCC("pu80")), 3, kStreamPu8000},
    {Word(FourCC("STAR")), 3, kStreamStar},
    {Word(FourCC("FGGF")), 2, kStreamStar, kWithAbove},
    {Word(CDvrStream::kHeadWords[0]), 5, kStreamDvr},
    {Word(CDvrStream::kHeadWords[1]), 5, kStreamDvr, kWithAbove},
    {Prefixed(FourCC("JVS?")), 6, kStreamZwsj},
};

/// The count that each row adds to.
constexpr auto kCountOfRow = [] {
    std::array<size_t, std::size(kRecurringWords)> counts{};
    for (size_t row = 1; row < counts.size(); ++row)
        counts[row] = counts[row - 1] + (kRecurringWords[row].withAbove ? 0 : 1);
    return counts;
}();
static_assert(kCountOfRow.back() < Memory::kMaxCounts);

/// A word whose test reads what follows it. A row without a test answers at once; a row that decides gives the answer
/// itself, where it varies or the row counts.
struct ConfirmedWord {
    WordRange words;
    int streamType = kStreamUnknown;
    bool (*holds)(CCandidate& at) = nullptr;
    int (*decide)(CCandidate& at, Memory& memory) = nullptr;

    int Answer(CCandidate& at, Memory& memory) const
    {
        if (decide)
            return decide(at, memory);
        return !holds || holds(at) ? streamType : kStreamUnknown;
    }
};

/// Words that mean something only as the first of a stream.
constexpr ConfirmedWord kStartWords[] = {
    {Word(FourCC("KXII")), kStreamKXAV},
    {Word(FourCC("4HKH")), kStreamHikPrivate},
    {Word(FourCC("HHDV")), kStreamHuangHe},
    {Word(FourCC("KAER")), kStreamKaer},
    {Prefixed(FourCC("FLV?")), kStreamFLV},
    {.words = Prefixed(FourCC("ID3?")), .decide = [](CCandidate& at, Memory&) { return TaggedAudioType(at); }},
    {Word(kKxAudioHead), kStreamKXOld},
    {{kNewFirstVideoHead, kNewLastVideoHead}, kStreamKXOld},
    // Its words meet only those of ADTS and StarEx, whose heads it never takes.
    {{0xFFE00000, 0xFFFFFFFF}, kStreamMP3, IsMpegAudioStart},
};

/// Words that one look at what follows them confirms. Where several rows hold a window, the first that answers
/// decides.
constexpr ConfirmedWord kConfirmedWords[] = {
    // The heads of KXOld lie among the start codes of program streams; the HB block head only recurs.
    {.words = Word(kKxAudioHead), .decide = ConfirmKxAudio},
    {{kNewFirstVideoHead, kNewLastVideoHead}, kStreamKXOld, IsKXOldVideoFrame},
    {.words = {kPackStartCode, kKxAudioHead - 1}, .decide = ConfirmProgramStream},
    {.words = {kKxAudioHead + 1, kHbBlockHead - 1}, .decide = ConfirmProgramStream},
    {.words = {kHbBlockHead + 1, kLastPESStartCode}, .decide = ConfirmProgramStream},
    {.words = Word(CStarStreamEx::kHeadWord), .decide = ConfirmStarEx},
    // The sync word and layer 0, with either ID.
    {.words = {0xFFF00000, 0xFFF1FFFF}, .decide = ConfirmAdts},
    {.words = {0xFFF80000, 0xFFF9FFFF}, .decide = ConfirmAdts},
    {Word(FourCC("RIFF")), kStreamAVI, [](CCandidate& at) { return at.Matches(kChunkHeadSize, "AVI "); }},
    {Word(FourCC("RIFF")), kStreamWAV, [](CCandidate& at) { return at.Matches(kChunkHeadSize, "WAVE"); }},
    {Word(kKxavDialect.headMagic), kStreamKXAV, IsKxavHead},
    {Word(kKxavDialect.tailMagic), kStreamKXAV, IsKxavHead},
    {Word(kZlavDialect.headMagic), kStreamZLAV, IsZlavHead},
    {Word(kZlavDialect.tailMagic), kStreamZLAV, IsZlavHead},
    {Word(kKxptHead), kStreamKXOld,
     [](CCandidate& at) { return WordAfterFrame(at, CKXPTStream::kLengthPos, CKXPTStream::kHeaderSize) == kKxptHead; }},
    {Word(CRaraStream::kHeadWord), kStreamRara,
     [](CCandidate& at) {
         return WordAfterFrame(at, CRaraStream::kLengthPos, CRaraStream::kHeaderSize) == CRaraStream::kHeadWord;
     }},
    {Word(CSanliStream::kHeadWord), kStreamSanli,
     [](CCandidate& at) {
         return WordAfterFrame(at, CSanliStream::kLengthPos, CSanliStream::kHeadSize) == CSanliStream::kHeadWord;
     }},
    {Word(CCrearoStream::kHeadWord), kStreamCrearo, IsCrearoFrame},
    {Word(FirstWordOf(kAsfFileProperties)), kStreamASF,
     [](CCandidate& at) { return at.Matches(0, AsText(kAsfFileProperties)); }},
    {Word(FirstWordOf(kIfvFileObject)), kStreamIFV,
     [](CCandidate& at) { return at.Matches(0, AsText(kIfvFileObject)); }},
    {Word(CLiyuanStream::kHeadWord), kStreamLiyuan, IsLiyuanPacket},
    {Word(CHuangHeStream::kHeadWords[0]), kStreamHuangHe, IsHuangHeFrame},
    {Word(CHuangHeStream::kHeadWords[1]), kStreamHuangHe, IsHuangHeFrame},
    {Word(CDaliStream::kTagWord), kStreamDali,
     [](CCandidate& at) { return at.Matches(kWordSize, "264") || at.Matches(kWordSize, "MP4"); }},
    // Both begin their heads with this word.
    {Word(CPu8000Stream::kHeadWord), kStreamPu8000, IsPu8000Frame},
    {Word(CHikPrivateStream::kGroupWord), kStreamHikPrivate, IsHikPrivateGroup},
    {Word(FourCC("MDVR")), kStreamMdvrx, [](CCandidate& at) { return at.Matches(kWordSize, "X"); }},
    {Word(FourCC("MDVR")), kStreamH264, [](CCandidate& at) { return at.Needed() == 0; }},
    {Word(FourCC("LAUN")), kStreamLangChi, IsLangChiExtension},
    {Word(CTdwyStream::kVideoWord), kStreamTdwy, IsTdwyFrame},
    {.words = Word(kHikMediaMark), .decide = [](CCandidate& at, Memory&) { return HikMediaHeaderType(at); }},
    {Word(CXGZTStream::kHeadWord), kStreamXGZT,
     [](CCandidate& at) { return at.Matches(kWordSize, "AAAA") && at.At(0, CXGZTStream::kHeadSize); }},
    {{uint32_t{kTSSyncByte} << 24, uint32_t{kTSSyncByte} << 24 | 0xFFFFFF}, kStreamTS, IsTransportStream},
};

constexpr auto kWords = [] {
    std::array<WordRange, std::size(kRecurringWords) + std::size(kStartWords) + std::size(kConfirmedWords)> words{};
    auto out = words.begin();
    for (const RecurringWord& row : kRecurringWords)
        *out++ = row.words;
    using Rows = std::span<const ConfirmedWord>;
    for (const Rows table : {Rows(kStartWords), Rows(kConfirmedWords)}) {
        for (const ConfirmedWord& row : table)
            *out++ = row.words;
    }
    return words;
}();

constexpr CLeadPairs kCandidatePairs({kWords, std::span(&kTalliedWords, 1)});

/// For each first byte of a window, a bit for each row whose words may begin with it, so that a window is held
/// against few rows.
using RowsByLeadByte = std::array<uint64_t, 256>;

template <class Row, size_t count>
constexpr RowsByLeadByte IndexRows(const Row (&rows)[count])
{
    static_assert(count <= 64);
    RowsByLeadByte index{};
    for (size_t row = 0; row < count; ++row) {
        for (uint32_t byte = rows[row].words.first >> 24; byte <= rows[row].words.last >> 24; ++byte)
            index[byte] |= uint64_t{1} << row;
    }
    return index;
}

constexpr RowsByLeadByte kRecurringIndex = IndexRows(kRecurringWords);
constexpr RowsByLeadByte kStartIndex = IndexRows(kStartWords);
constexpr RowsByLeadByte kConfirmedIndex = IndexRows(kConfirmedWords);

/// The first of the rows that hold the window to answer, in their order.
int FirstAnswer(std::span<const ConfirmedWord> rows, const RowsByLeadByte& index, CCandidate& at, Memory& memory)
{
    const uint32_t window = at.Window();
    for (uint64_t left = index[window >> 24]; left != 0; left &= left - 1) {
        const ConfirmedWord& row = rows[std::countr_zero(left)];
        if (row.words.Has(window)) {
            if (const int type = row.Answer(at, memory))
                return type;
        }
    }
    return kStreamUnknown;
}

} // namespace

const uint8_t* CCandidate::At(int64_t pos, int length)
{
    const int64_t end = pos + length;
    if (end <= std::ssize(m_bytes))
        return &m_bytes[pos];
    if (end <= kMaxLookahead && (m_needed == 0 || end < m_needed))
        m_needed = end;
    return nullptr;
}

std::optional<uint8_t> CCandidate::Byte(int64_t pos)
{
    const uint8_t* bytes = At(pos, 1);
    return bytes ? std::optional(*bytes) : std::nullopt;
}

std::optional<uint32_t> CCandidate::BE32(int64_t pos)
{
    const uint8_t* bytes = At(pos, 4);
    return bytes ? std::optional(LoadBE32(bytes)) : std::nullopt;
}

std::optional<uint32_t> CCandidate::LE32(int64_t pos)
{
    const uint8_t* bytes = At(pos, 4);
    return bytes ? std::optional(LoadLE32(bytes)) : std::nullopt;
}

bool CCandidate::Matches(int64_t pos, std::string_view text)
{
    const uint8_t* bytes = At(pos, static_cast<int>(text.size()));
    return bytes && std::memcmp(bytes, text.data(), text.size()) == 0;
}

std::span<const WordRange> CFormatProbes::Words()
{
    return kWords;
}

size_t CFormatProbes::FindCandidate(ByteSpan bytes, size_t from, size_t end)
{
    return kCandidatePairs.Find(bytes.data(), from, end);
}

bool CFormatProbes::IsWrapperHead(uint32_t window)
{
    return window == CRaraStream::kHeadWord || window == CCrearoStream::kHeadWord;
}

bool CFormatProbes::AwaitsNextHead(const CCandidate& candidate)
{
    // A lone sync byte is no head: every payload is full of them.
    constexpr int kLongestHeader = CXGZTStream::kHeadSize;
    if (candidate.Needed() <= kLongestHeader || candidate.Window() >> 24 == kTSSyncByte)
        return false;
    // Every unit of an SVAC stream may look like a PES packet. Real packets go on to give hints by their links.
    return !IsPESStartCode(candidate.Window()) || !std::exchange(m_bPesAwaited, true);
}

int CFormatProbes::Count(uint32_t window)
{
    for (uint64_t left = kRecurringIndex[window >> 24]; left != 0; left &= left - 1) {
        const auto row = static_cast<size_t>(std::countr_zero(left));
        const RecurringWord& word = kRecurringWords[row];
        if (word.words.Has(window))
            return Recur(m_memory, m_memory.counts[kCountOfRow[row]], word.times, word.streamType);
    }
    return kStreamUnknown;
}

int CFormatProbes::Confirm(CCandidate& candidate)
{
    const int type =
        candidate.Offset() == 0 ? FirstAnswer(kStartWords, kStartIndex, candidate, m_memory) : kStreamUnknown;
    return type != kStreamUnknown ? type : FirstAnswer(kConfirmedWords, kConfirmedIndex, candidate, m_memory);
}

bool CFormatProbes::EndsInAdtsRun(int64_t end) const
{
    constexpr int kUnexaminedTail = 12;
    return m_memory.adtsFrames >= kEnoughAdtsFrames && end - m_memory.adtsRunEnd < kUnexaminedTail;
}

} // namespace Tovra::Vexil
