#include "Driver/FormatProbes.h"

#include "AVTool/KxAudio.h"
#include "StreamAnalzyer/Company/HikPrivateStream.h"
#include "StreamAnalzyer/MPEG-2/PESParser.h"
#include "StreamAnalzyer/Native/KXAVStream.h"
#include "StreamAnalzyer/Native/NewStream.h"
#include "StreamAnalzyer/Native/ZLAVStream.h"
#include "Tools/ByteOrder.h"

#include <algorithm>
#include <utility>

namespace Tovra::Vexil {
namespace {

using namespace std::string_view_literals;

/// No more is kept of a stream that has not been recognised.
constexpr int64_t kMaxLookahead = 4 * 1024 * 1024;

constexpr uint32_t kPackStart = 0x000001BA;
constexpr uint32_t kSystemHeaderStart = 0x000001BB;
constexpr uint32_t kHuangHeHead = 0x0000010B;
constexpr uint32_t kHuangHeOtherHead = 0x0000010E;
constexpr uint32_t kLittleEndianOne = 0x01000000; ///< Begins both a Pu8000 frame and a Hik private group.
constexpr uint32_t kTdwyHead = 0x00000002;
constexpr uint32_t kSanliHead = 0x000D5354;
constexpr uint32_t kStarExHead = 0xFFFFFFFF;
constexpr uint32_t kH3cHead = 0x57130000;
constexpr uint32_t kDaliHead = 0x55AAAA55;
constexpr uint32_t kDvrHead = 0x10000902;
constexpr uint32_t kDvrOtherHead = 0x90000902;
constexpr uint32_t kAsfGuidStart = 0xA1DCAB8C;
constexpr uint32_t kIfvGuidStart = 0x11D2D3AB;
constexpr auto kAsfFilePropertiesGuid = "\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65"sv;
constexpr auto kAsfReservedGuid = "\x11\xD2\xD3\xAB\xBA\xA9\xCF\x11\x8E\xE6\x00\xC0\x0C\x20\x53\x65"sv;
constexpr uint8_t kTsSyncByte = 0x47;
constexpr int kEnoughAdtsFrames = 5;

int If(bool holds, int streamType)
{
    return holds ? streamType : kStreamUnknown;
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

/// The 16-bit length at byte 6 leads to the next head from the end of a head of either 8 or 16 bytes.
bool IsKXOldAudioFrame(CCandidate& at)
{
    const uint8_t* length = at.At(6, 2);
    return length &&
           (at.BE32(8 + LoadLE16(length)) == kKxAudioHead || IsKXOldHead(at.BE32(16 + LoadLE16(length)).value_or(0)));
}

bool IsPsUnit(uint32_t word)
{
    return word == kPackStart || word == kSystemHeaderStart || IsPESStartCode(word);
}

/// The end of the program-stream unit at `pos` (ISO/IEC 13818-1 2.5.3).
std::optional<int64_t> PsUnitEnd(CCandidate& at, int64_t pos)
{
    constexpr int kPackHeaderSize = 14;
    constexpr int kSystemHeaderSize = 12;
    constexpr int kStreamEntrySize = 3;
    constexpr int kMaxStreamEntries = 256;
    constexpr int kPesPrefixSize = 6;

    const auto code = at.BE32(pos);
    if (code == kPackStart) {
        const auto stuffing = at.Byte(pos + kPackHeaderSize - 1);
        return stuffing ? std::optional(pos + kPackHeaderSize + (*stuffing & 7)) : std::nullopt;
    }
    if (code == kSystemHeaderStart) {
        pos += kSystemHeaderSize;
        for (int i = 0; i < kMaxStreamEntries && (at.Byte(pos).value_or(0) & 0x80) != 0; ++i)
            pos += kStreamEntrySize;
        return pos;
    }
    const uint8_t* prefix = at.At(pos, kPesPrefixSize);
    return prefix ? std::optional(pos + kPesPrefixSize + LoadBE16(prefix + 4)) : std::nullopt;
}

bool IsTransportStream(CCandidate& at)
{
    constexpr int64_t kPacketSize = 188;
    constexpr int kFurtherPackets = 10;
    for (int i = 1; i <= kFurtherPackets; ++i) {
        if (at.Byte(i * kPacketSize) != kTsSyncByte)
            return false;
    }
    return true;
}

bool IsPu8000Frame(CCandidate& at)
{
    const auto length = at.LE32(4) == 1U ? at.LE32(16) : std::nullopt;
    return length && at.Matches(int64_t{24} + *length, "\1\0\0\0\1\0\0\0"sv);
}

bool IsHikPrivateGroup(CCandidate& at)
{
    constexpr int kGroupSize = 48;
    constexpr int kBlockSize = 20;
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
    enum Container { kNone = 0, kPrivate = 1, kProgramStream = 2, kMp4 = 5, kAsf = 6 };
    enum Codec { kMpeg4 = 3, kH264 = 0x100 };

    const uint8_t* header = at.At(0, 40);
    if (!header)
        return kStreamUnknown;
    const int codec = LoadLE16(header + 10);
    switch (LoadLE16(header + 8)) {
    case kNone:
        return codec == kMpeg4 ? kStreamMPEG4 : If(codec == kH264, kStreamH264);
    case kPrivate:
        return kStreamHikPrivate;
    case kProgramStream:
        return kStreamHikPS;
    case kMp4:
        return kStreamMP4;
    case kAsf:
        return kStreamASF;
    default:
        return kStreamUnknown;
    }
}

bool IsTdwyFrame(CCandidate& at)
{
    constexpr std::array<uint32_t, 3> kHeads{kTdwyHead, 0x00011600, 0x0001A000};
    return std::ranges::count(kHeads, WordAfterFrame(at, 20, 32).value_or(0)) != 0;
}

bool IsLiyuanPacket(CCandidate& at)
{
    constexpr std::array<uint8_t, 5> kPacketKinds{0x40, 0x62, 0x10, 0x51, 0x52};
    return std::ranges::count(kPacketKinds, at.Byte(11).value_or(0)) != 0;
}

/// Words that mean something only as the first of a stream.
int FileMagicType(uint32_t window)
{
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
        return HasPrefix(window, FourCC("ID3?")) ? kStreamMP3 : If(IsKXOldHead(window), kStreamKXOld);
    }
}

/// Words that one look at what follows them confirms.
int ConfirmedType(CCandidate& at)
{
    const uint32_t window = at.Window();
    switch (window) {
    case FourCC("RIFF"):
        return at.Matches(8, "AVI ") ? kStreamAVI : If(at.Matches(8, "WAVE"), kStreamWAV);
    case FourCC("KXAV"):
    case FourCC("kxav"):
        return If(CKXAVStream::IsValidHeader(at.At(0, kKxavHeadSize)), kStreamKXAV);
    case FourCC("ZLAV"):
    case FourCC("zlav"):
        return If(CZLAVStream::IsValidKxavHeader(at.At(0, kKxavHeadSize)), kStreamZLAV);
    case kKxptHead:
        return If(WordAfterFrame(at, 4, 8) == window, kStreamKXOld);
    case FourCC("RARA"):
        return If(WordAfterFrame(at, 21, 25) == window, kStreamRara);
    case kSanliHead:
        return If(WordAfterFrame(at, 4, 32) == window, kStreamSanli);
    case FourCC("####"):
        return If(at.BE32(4) && at.BE32(*at.BE32(4)) == window, kStreamCrearo);
    case kAsfGuidStart:
        return If(at.Matches(0, kAsfFilePropertiesGuid), kStreamASF);
    case kIfvGuidStart:
        return If(at.Matches(0, kAsfReservedGuid), kStreamIFV);
    case FourCC("NWJK"):
        return If(IsLiyuanPacket(at), kStreamLiyuan);
    case kHuangHeHead:
    case kHuangHeOtherHead:
        return If(at.LE32(12) == 0x06070809U && at.LE32(40) == 0x0A0B0C0DU, kStreamHuangHe);
    case FourCC("DALI"):
        return If(at.Matches(4, "264") || at.Matches(4, "MP4"), kStreamDali);
    case kLittleEndianOne:
        return IsPu8000Frame(at) ? kStreamPu8000 : If(IsHikPrivateGroup(at), kStreamHikPrivate);
    case FourCC("MDVR"):
        return at.Matches(4, "X") ? kStreamMdvrx : If(at.Needed() == 0, kStreamH264);
    case FourCC("LAUN"):
        return If(at.Matches(0, "LAUNCHDIGITAL") && at.At(0, 60), kStreamLangChi);
    case kTdwyHead:
        return If(IsTdwyFrame(at), kStreamTdwy);
    case FourCC("IMKH"):
        return HikMediaHeaderType(at);
    case FourCC("AAAA"):
        return If(at.Matches(4, "AAAA") && at.At(0, 72), kStreamXGZT);
    default:
        return If(window >> 24 == kTsSyncByte && IsTransportStream(at), kStreamTS);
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
    return window == FourCC("RARA") || window == FourCC("####");
}

bool CFormatProbes::AwaitsNextHead(const CCandidate& candidate)
{
    // A lone sync byte is no head: every payload is full of them.
    constexpr int kLongestHeader = 72;
    if (candidate.Needed() <= kLongestHeader || candidate.Window() >> 24 == kTsSyncByte)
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
    case kH3cHead:
        return Recur(m_nH3cCount, 6, kStreamH3c);
    case kDaliHead:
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
    case kDvrHead:
    case kDvrOtherHead:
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
    if (const int type = candidate.Offset() == 0 ? FileMagicType(window) : kStreamUnknown)
        return type;

    if (IsPsUnit(window))
        return ConfirmStartCode(candidate);
    if (window == kStarExHead) {
        const uint32_t kind = candidate.LE32(4).value_or(0);
        return kind == 1 || kind == 3 ? Recur(m_nStarExCount, 3, kStreamStarEx) : kStreamUnknown;
    }
    constexpr uint32_t kAdtsSyncMask = 0xFFF60000; // The sync word and layer 0.
    constexpr uint32_t kAdtsSync = 0xFFF00000;
    return (window & kAdtsSyncMask) == kAdtsSync ? ConfirmAdts(candidate) : ConfirmedType(candidate);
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
        if (!end || !IsPsUnit(candidate.BE32(*end).value_or(0)))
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
    constexpr int kHeaderSize = 7;
    const uint8_t* header = candidate.Offset() >= m_adtsRunEnd ? candidate.At(0, kHeaderSize) : nullptr;
    const int frameLength = header ? static_cast<int>(LoadBE24(header + 3) >> 5 & 0x1FFF) : 0;
    if (frameLength <= kHeaderSize)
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
