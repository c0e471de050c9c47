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
#include <utility>

namespace Tovra::Vexil {
namespace {

using namespace std::string_view_literals;

/// No more is kept of a stream that has not been recognised.
constexpr int64_t kMaxLookahead = 4 * 1024 * 1024;

constexpr int kEnoughAdtsFrames = 5;

int If(bool holds, int streamType)
{
    return holds ? streamType : kStreamUnknown;
}

constexpr uint32_t FirstWordOf(const Guid& guid)
{
    return uint32_t{guid[0]} << 24 | guid[1] << 16 | guid[2] << 8 | guid[3];
}

bool HasPrefix(uint32_t window, uint32_t threeBytes)
{
    return window >> 8 == threeBytes >> 8;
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
    return prefix ? std::optional<int64_t>(pos + DeclaredPESLength({prefix, kPESPrefixSize})) : std::nullopt;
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

/// Words that mean something only as the first of a stream.
int FileMagicType(CCandidate& at)
{
    const uint32_t window = at.Window();
    switch (window) {
    case FourCC("KXII"):
        return kStreamKXAV;
    case FourCC("4HKH"):
        return kStreamHikPrivate;
    case FourCC("HHDV"):
        return kStreamHuangHe;
    case FourCC("KAER"):
        return kStreamKaer;
    default:
        if (HasPrefix(window, FourCC("FLV?")))
            return kStreamFLV;
        return HasPrefix(window, FourCC("ID3?")) ? TaggedAudioType(at) : If(IsKXOldHead(window), kStreamKXOld);
    }
}

/// Words that one look at what follows them confirms.
int ConfirmedType(CCandidate& at)
{
    const uint32_t window = at.Window();
    switch (window) {
    case FourCC("RIFF"):
        return at.Matches(kChunkHeadSize, "AVI ") ? kStreamAVI : If(at.Matches(kChunkHeadSize, "WAVE"), kStreamWAV);
    case kKxavDialect.headMagic:
    case kKxavDialect.tailMagic:
        return If(CKXAVStream::IsValidHeader(at.At(0, kKxavHeadSize)), kStreamKXAV);
    case kZlavDialect.headMagic:
    case kZlavDialect.tailMagic:
        return If(CZLAVStream::IsValidKxavHeader(at.At(0, kKxavHeadSize)), kStreamZLAV);
    case kKxptHead:
        return If(WordAfterFrame(at, CKXPTStream::kLengthPos, CKXPTStream::kHeaderSize) == window, kStreamKXOld);
    case CRaraStream::kHeadWord:
        return If(WordAfterFrame(at, CRaraStream::kLengthPos, CRaraStream::kHeaderSize) == window, kStreamRara);
    case CSanliStream::kHeadWord:
        return If(WordAfterFrame(at, CSanliStream::kLengthPos, CSanliStream::kHeadSize) == window, kStreamSanli);
    case CCrearoStream::kHeadWord:
        return If(IsCrearoFrame(at), kStreamCrearo);
    case FirstWordOf(kAsfFileProperties):
        return If(at.Matches(0, AsText(kAsfFileProperties)), kStreamASF);
    case FirstWordOf(kIfvFileObject):
        return If(at.Matches(0, AsText(kIfvFileObject)), kStreamIFV);
    case CLiyuanStream::kHeadWord:
        return If(IsLiyuanPacket(at), kStreamLiyuan);
    case CHuangHeStream::kHeadWords[0]:
    case CHuangHeStream::kHeadWords[1]:
        return If(IsHuangHeFrame(at), kStreamHuangHe);
    case CDaliStream::kTagWord:
        return If(at.Matches(kWordSize, "264") || at.Matches(kWordSize, "MP4"), kStreamDali);
    case CPu8000Stream::kHeadWord:
        static_assert(CPu8000Stream::kHeadWord == CHikPrivateStream::kGroupWord);
        return IsPu8000Frame(at) ? kStreamPu8000 : If(IsHikPrivateGroup(at), kStreamHikPrivate);
    case FourCC("MDVR"):
        return at.Matches(kWordSize, "X") ? kStreamMdvrx : If(at.Needed() == 0, kStreamH264);
    case FourCC("LAUN"):
        return If(IsLangChiExtension(at), kStreamLangChi);
    case CTdwyStream::kVideoWord:
        return If(IsTdwyFrame(at), kStreamTdwy);
    case kHikMediaMark:
        return HikMediaHeaderType(at);
    case CXGZTStream::kHeadWord:
        return If(at.Matches(kWordSize, "AAAA") && at.At(0, CXGZTStream::kHeadSize), kStreamXGZT);
    default:
        return If(window >> 24 == kTSSyncByte && IsTransportStream(at), kStreamTS);
    }
}

} // namespace

uint32_t CCandidate::Window() const
{
    return LoadBE32(m_bytes.data());
}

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

constexpr std::array<bool, 256> CFormatProbes::kLeadBytes = [] {
    std::array<bool, 256> table{};
    for (const char byte : "#4ADFGHIJKLMNRSUWZfklmpz\x00\x01\x10\x11\x90\xA1\xFF"sv)
        table[static_cast<uint8_t>(byte)] = true;
    return table;
}();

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
    switch (window) {
    case kKxptHead:
        return Recur(m_nKXPTCount, 3, kStreamKXOld);
    case kHbBlockHead:
        return Recur(m_nKXOldF2Count, 6, kStreamKXOld);
    case FourCC("ftyp"):
    case FourCC("moov"):
    case FourCC("mdat"):
        return Recur(m_nMp4Count, 2, kStreamMP4);
    case CH3cStream::kHeadWord:
        return Recur(m_nH3cCount, 6, kStreamH3c);
    case CDaliStream::kHeadWord:
        return Recur(m_nDaliCount, 6, kStreamDali);
    case FourCC("LVFF"):
    case FourCC("lvf "):
        return Recur(m_nLvffCount, 2, kStreamLvff);
    case FourCC("pu80"):
        return Recur(m_nPu80Count, 3, kStreamPu8000);
    case FourCC("STAR"):
        return Recur(m_nStarCount, 3, kStreamStar);
    case FourCC("FGGF"):
        return Recur(m_nStarCount, 2, kStreamStar);
    case CDvrStream::kHeadWords[0]:
    case CDvrStream::kHeadWords[1]:
        return Recur(m_nDvrCount, 5, kStreamDvr);
    default:
        return HasPrefix(window, FourCC("JVS?")) ? Recur(m_nJvsCount, 6, kStreamZwsj) : kStreamUnknown;
    }
}

int CFormatProbes::Recur(int& counter, int times, int streamType)
{
    ++m_hints;
    return If(++counter >= times, streamType);
}

int CFormatProbes::Confirm(CCandidate& candidate)
{
    const uint32_t window = candidate.Window();
    const bool first = candidate.Offset() == 0;
    if (const int type = first ? FileMagicType(candidate) : kStreamUnknown)
        return type;

    if (IsPSUnitCode(window))
        return ConfirmStartCode(candidate);
    if (window == CStarStreamEx::kHeadWord) {
        const uint32_t kind = candidate.LE32(CStarStreamEx::kKindPos).value_or(0);
        return CStarStreamEx::IsHeadKind(kind) ? Recur(m_nStarExCount, 3, kStreamStarEx) : kStreamUnknown;
    }
    if (HasAdtsSync(window))
        return ConfirmAdts(candidate);
    // Last, so that it takes no stream that any other head opens.
    const int type = ConfirmedType(candidate);
    return type == kStreamUnknown && first && IsMpegAudioStart(candidate) ? kStreamMP3 : type;
}

/// The heads of KXOld lie among the start codes of program streams.
int CFormatProbes::ConfirmStartCode(CCandidate& candidate)
{
    const uint32_t window = candidate.Window();
    if (window == kHbBlockHead)
        return kStreamUnknown;
    if (window == kKxAudioHead)
        return IsKXOldAudioFrame(candidate) ? Recur(m_nKXOldF0Count, 12, kStreamKXOld) : kStreamUnknown;
    if (IsNewVideoHead(window) && IsKXOldVideoFrame(candidate))
        return kStreamKXOld;
    return ConfirmProgramStream(candidate);
}

/// Two units whose lengths lead straight to another unit make a program stream.
int CFormatProbes::ConfirmProgramStream(CCandidate& candidate)
{
    for (int64_t pos = 0;;) {
        const auto end = PsUnitEnd(candidate, pos);
        if (!end || !IsPSUnitCode(candidate.BE32(*end).value_or(0)))
            return kStreamUnknown;
        const int64_t link = candidate.Offset() + pos;
        if (m_firstPsLink.value_or(link) != link)
            return kStreamPS;
        m_firstPsLink = link;
        ++m_hints;
        pos = *end;
    }
}

/// Follows one run of frames. Containers carry such runs too, so only one that opens the stream decides at once.
int CFormatProbes::ConfirmAdts(CCandidate& candidate)
{
    const uint8_t* header = candidate.Offset() >= m_adtsRunEnd ? candidate.At(0, kAdtsHeaderSize) : nullptr;
    const uint32_t frameLength = header ? ReadAdtsFrameLength({header, kAdtsHeaderSize}) : 0;
    if (frameLength <= kAdtsHeaderSize)
        return kStreamUnknown;

    if (candidate.Offset() != m_adtsRunEnd) {
        m_adtsRunStart = candidate.Offset();
        m_nAdtsCount = 0;
    }
    m_adtsRunEnd = candidate.Offset() + frameLength;
    return If(++m_nAdtsCount >= kEnoughAdtsFrames && m_adtsRunStart == 0, kStreamAAC);
}

bool CFormatProbes::EndsInAdtsRun(int64_t end) const
{
    constexpr int kUnexaminedTail = 12;
    return m_nAdtsCount >= kEnoughAdtsFrames && end - m_adtsRunEnd < kUnexaminedTail;
}

} // namespace Tovra::Vexil
