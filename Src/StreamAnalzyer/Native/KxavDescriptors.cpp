/*
 * Walks the descriptor area of a KXAV or ZLAV frame and copies what the descriptors say into the
 * frame record, its extended record and the notes. ParseExtension makes one CDescriptorWalk per
 * area; Run measures the descriptor in hand with SizeOf, stops at the first that does not fit, and
 * otherwise passes it on by its tag. The revision decides which tags and table codes count.
 * Pointers stored in the extended record are good only as long as the area's bytes are.
 */
#include "StreamAnalzyer/Native/KxavDescriptors.h"

#include "AVTool/KxAudio.h"
#include "Tools/ByteReader.h"
#include "Tools/Checksum.h"

#include <algorithm>
#include <array>

namespace Tovra::Vexil {
namespace {

// Byte 0 of a descriptor. Below 0xB0 the tag itself decides between 4 and 8 bytes, and only
// kTagBlocks and kTagSignature add a counted tail. A new 8-byte tag must also go into kLongTags,
// or the walk would take its second half for a descriptor.
enum Tag : uint8_t {
    kTagSmallPicture = 0x80,
    kTagVideoCodec = 0x81,
    kTagPicture = 0x82,
    kTagAudio = 0x83,
    kTagCustomChange = 0x85,
    kTagPayloadCheck = 0x88,
    kTagWholeEncryption = 0x89,
    kTagExactRate = 0x8A,
    kTagRotation = 0x8B,
    kTagLongAudio = 0x8C,
    kTagFisheyeMount = 0x91,
    kTagForeignStream = 0x92,
    kTagFog = 0x93,
    kTagSvcLayer = 0x94,
    kTagRangeEncryption = 0x95,
    kTagAudioChannel = 0x96,
    kTagBlocks = 0x99,
    kTagFisheyeCircle = 0x9A,
    kTagAspectRatio = 0x9B,
    kTagSignature = 0x9C,
    kTagMillisecond = 0xA0,
    kTagMark = 0xA1,
    // From here on byte 1 is the descriptor's size.
    kTagB0 = 0xB0,
    kTagB1 = 0xB1,
    kTagReference = 0xB2,
    kTagB3 = 0xB3,
    kTagB4 = 0xB4,
    kTagAes256 = 0xB5,
};

constexpr size_t kShortSize = 4;
constexpr size_t kLongSize = 8;
constexpr size_t kAes256Size = 44;
constexpr int kBlockEntrySize = 16;
constexpr int kB4EntrySize = 8;

constexpr std::array kLongTags{kTagPicture,      kTagPayloadCheck,  kTagExactRate,   kTagLongAudio,
                               kTagFisheyeMount, kTagForeignStream, kTagFog,         kTagRangeEncryption,
                               kTagBlocks,       kTagFisheyeCircle, kTagAspectRatio, kTagSignature};

/// By the tag, whether it is one of kLongTags.
constexpr std::array<bool, 256> kIsLongTag = [] {
    std::array<bool, 256> isLong{};
    for (const uint8_t tag : kLongTags)
        isLong[tag] = true;
    return isLong;
}();

/// By the codec byte.
constexpr std::array kVideoCodecs{kEncodeUnknown, kEncodeMPEG4, kEncodeH264Dvr,    kEncodeMPEG4,
                                  kEncodeUnknown, kEncodeJPEG,  kEncodeUnknown,    kEncodeUnknown,
                                  kEncodeH264,    kEncodeMPEG2, kEncodeKXAV10,     kEncodeSVAC,
                                  kEncodeH265,    kEncodeH263,  kEncodeHikPrivate, kEncodeKXAV15};
// The early revision lacks the last entry: codec byte 15 is kEncodeKXAV15 in the current one and 0
// in the early one.
constexpr size_t kEarlyVideoCodecCount = 15;

/// By the bit-rate code.
constexpr std::array kBitRates{0,     16000, 32000,  5300,   6300,   8000,   24000,  40000,  48000,  56000,  64000,
                               80000, 96000, 112000, 128000, 144000, 160000, 192000, 224000, 256000, 320000, 384000};
constexpr size_t kEarlyBitRateCount = 3;

constexpr int kHighestWholeEncryptType = 3;
constexpr int kHighestRangeEncryptType = 7;
constexpr int kEncryptSecondAlgorithm = 9;

int Deinterlace(uint8_t code)
{
    return code == 1 ? 1 : code == 2 ? 0 : kDeinterlaceUnknown;
}

// The record's types lie one above the descriptor's codes. With a highest type of 3, codes 0 to 2
// give 1 to 3, and anything above gives kEncryptNone.
int EncryptType(uint8_t code, int highestType)
{
    return code + 1 <= highestType ? code + 1 : kEncryptNone;
}

int BlockTableSize(const uint8_t* descriptor)
{
    return descriptor[1] * descriptor[2] * kBlockEntrySize;
}

/// One pass over an extension area. `d` is always the descriptor in hand, whose size has been checked.
class CDescriptorWalk {
public:
    CDescriptorWalk(KxavRevision revision, FrameInfo& frame, ExtKXAVIFrameInfo& ext, KxavNotes& notes)
        : m_early(revision == KxavRevision::Early), m_frame(frame), m_ext(ext), m_notes(notes)
    {}

    void Run(ByteSpan area);

private:
    bool IsEmpty(ByteSpan rest) const;
    size_t SizeOf(ByteSpan rest) const;
    // Each says whether it knows the tag.
    bool ApplyMedia(const uint8_t* d);
    bool ApplyPictureExtras(const uint8_t* d);
    bool ApplyIntegrity(const uint8_t* d);
    void ApplySized(ByteSpan rest);
    void ApplyAudio(const uint8_t* fields);
    void ApplyAes256(ByteSpan descriptor);

    /// Of the descriptor at `d`, from the frame's first byte. Worked out only for the few that note where they lie.
    int FramePos(const uint8_t* d) const { return kKxavHeadSize + static_cast<int>(d - m_area); }

    /// Where a decrypted frame is marked plain; the early revision never marks its frames, and leaves it 0.
    void NoteAesDescriptor(const uint8_t* d)
    {
        if (!m_early)
            m_frame.encryptdesc1pos = FramePos(d);
    }

    // A code past the end that counts for this revision gives 0. Bit-rate code 3 is 5300 in the
    // current revision but 0 in the early one.
    template <size_t Size>
    int Lookup(const std::array<int, Size>& table, size_t earlyCount, uint8_t code) const
    {
        return code < (m_early ? earlyCount : Size) ? table[code] : 0;
    }

    const bool m_early;
    FrameInfo& m_frame;
    ExtKXAVIFrameInfo& m_ext;
    KxavNotes& m_notes;
    const uint8_t* m_area = nullptr; ///< The first byte of the area.
};

void CDescriptorWalk::Run(ByteSpan area)
{
    m_area = area.data();
    // Two bytes are the least that SizeOf reads: the tag and a possible size. It never returns 0,
    // so each turn shortens the rest and the loop ends.
    for (ByteSpan rest = area; rest.size() >= 2;) {
        const size_t size = SizeOf(rest);
        if (size > rest.size())
            break;
        if (rest[0] < kTagB0) {
            // The groups are asked in turn until one knows the tag. A tag that none knows has no
            // effect and is stepped over as 4 bytes.
            if (!ApplyMedia(rest.data()) && !ApplyPictureExtras(rest.data()))
                ApplyIntegrity(rest.data());
        } else if (!IsEmpty(rest)) {
            ApplySized(rest);
        }
        rest = rest.subspan(size);
    }

    // Done behind the loop because codec and picture descriptors may come in either order; a later
    // 0x80 or 0x82 would otherwise put the value back.
    if (m_frame.encodetype == kEncodeMPEG4 || m_frame.encodetype == kEncodeH264Dvr)
        m_frame.deinterlace = kDeinterlaceUnknown;
}

/// Whether a descriptor that states its size has no room for content, and so counts as padding.
bool CDescriptorWalk::IsEmpty(ByteSpan rest) const
{
    const uint8_t tag = rest[0];
    // The early revision treats only 0xB1 this way, the current one 0xB0, 0xB1 and 0xB3 to 0xB5.
    // With a size byte of 2, a current 0xB3 is skipped while 0xB2 is still applied.
    return rest[1] <= 2 && (m_early ? tag == kTagB1 : tag != kTagReference && tag <= kTagAes256);
}

size_t CDescriptorWalk::SizeOf(ByteSpan rest) const
{
    const uint8_t tag = rest[0];
    // A size of 0 would stall the walk, so it counts as 4, and so does an empty descriptor: 0xB1
    // with size 2 takes up 4 bytes.
    if (tag >= kTagB0)
        return rest[1] == 0 || IsEmpty(rest) ? kShortSize : rest[1];
    if (!kIsLongTag[tag])
        return kShortSize;
    // The counts read below might lie outside the area. An answer of 8 exceeds what is left and so
    // makes Run stop.
    if (rest.size() < kLongSize)
        return kLongSize;
    // A block table with counts of 2 and 3 makes 8 + 96 = 104 bytes; a signature whose bytes 4 and
    // 5 say 128 makes 136.
    return kLongSize + (tag == kTagBlocks      ? BlockTableSize(rest.data())
                        : tag == kTagSignature ? LoadLE16(&rest[4])
                                               : 0);
}

bool CDescriptorWalk::ApplyMedia(const uint8_t* d)
{
    switch (d[0]) {
    case kTagSmallPicture:
        m_frame.deinterlace = Deinterlace(d[1]);
        m_frame.width = d[2] * 8;
        m_frame.height = d[3] * 8;
        return true;
    case kTagPicture:
        m_frame.deinterlace = Deinterlace(d[1]);
        m_frame.width = LoadLE16(d + 4);
        m_frame.height = LoadLE16(d + 6);
        return true;
    case kTagVideoCodec:
        m_frame.encodetype = Lookup(kVideoCodecs, kEarlyVideoCodecCount, d[2]);
        m_frame.rate = m_notes.ownRate = d[3];
        return true;
    case kTagExactRate:
        m_frame.encodetype = Lookup(kVideoCodecs, kEarlyVideoCodecCount, d[2]);
        // Only the fraction is set here; `rate` and `ownRate` keep what 0x81 may have given them.
        m_frame.ratevalue = LoadLE16(d + 4);
        m_frame.ratedenominator = LoadLE16(d + 6);
        return true;
    case kTagRotation:
        m_frame.rotationangle = d[1];
        return true;
    case kTagSvcLayer:
        m_frame.svcalllevels = d[1];
        m_frame.svclevelorder = d[2];
        m_notes.hasSvcLayer = true;
        return true;
    case kTagAudio:
        ApplyAudio(d + 1);
        return true;
    case kTagLongAudio:
        // One byte further on than in 0x83: channels, codec and rate index are bytes 2 to 4, ahead
        // of the bit-rate code.
        ApplyAudio(d + 2);
        m_frame.bitspersec = Lookup(kBitRates, kEarlyBitRateCount, d[5]);
        return true;
    case kTagAudioChannel:
        m_frame.matotalchannels = d[1];
        m_frame.macurchannel = d[2];
        return true;
    case kTagForeignStream:
        m_frame.tpcompanytype = LoadLE16(d + 2);
        m_frame.tpstreamheaderlen = LoadLE16(d + 4);
        return true;
    case kTagMillisecond:
        m_frame.millisecond = m_early ? 0 : LoadLE16(d + 2);
        return true;
    case kTagMark:
        m_frame.markflag = m_early ? 0 : d[1] & 0x80;
        return true;
    default:
        return false;
    }
}

void CDescriptorWalk::ApplyAudio(const uint8_t* fields)
{
    const int codec = fields[1];
    m_frame.channels = fields[0];
    // The record gets the current number for kEncodeG711UOld, while the sample width below is
    // looked up by the number as sent.
    m_frame.encodetype = codec == kEncodeG711UOld ? kEncodeG711U : codec;
    m_frame.bitspersample = KxAudioBitsPerSample(codec);
    m_frame.samplespersec = SampleRateFromIndex(fields[2]);
}

bool CDescriptorWalk::ApplyPictureExtras(const uint8_t* d)
{
    switch (d[0]) {
    case kTagCustomChange:
        m_ext.customchangetype = d[1];
        m_ext.custonchangelen = d[2];
        m_ext.custonchangevalue = d[3];
        return true;
    case kTagFog:
        m_ext.fogvalid = 1;
        m_ext.fogthmode = d[1];
        m_ext.fogthintension = d[2];
        m_ext.fogairlightmode = d[3];
        m_ext.fogairlightintension = d[4];
        return true;
    case kTagFisheyeMount:
        m_ext.fisheyegain = d[1];
        m_ext.fisheyedenoiselevel = d[2];
        m_ext.fishinstallstyle = d[3];
        return true;
    case kTagFisheyeCircle:
        m_ext.fisheyecorrectmode = d[1];
        m_ext.fisheyecircle_x = LoadLE16(d + 2);
        m_ext.fisheyecircle_y = LoadLE16(d + 4);
        m_ext.fisheyeradius = LoadLE16(d + 6);
        return true;
    case kTagAspectRatio:
        m_ext.ratiowidth = d[1];
        m_ext.ratioheigth = d[2];
        m_ext.ratioencodewidth = d[3];
        m_ext.ratioencodeheight = d[4];
        return true;
    case kTagBlocks:
        m_ext.n_slice = d[1];
        m_ext.m_slice = d[2];
        m_ext.blockwidth = LoadLE16(d + 3);
        m_ext.blockheight = LoadLE16(d + 5);
        // Counted from the frame's first byte: a descriptor 4 bytes into the area has its table at
        // 24 + 4 + 8 = 36. An area has at most 255 bytes and Run has checked that the table fits,
        // so neither cast loses anything.
        m_ext.blockdataoffset = static_cast<uint16_t>(FramePos(d) + kLongSize);
        m_ext.blockdatasize = static_cast<uint16_t>(BlockTableSize(d));
        return true;
    default:
        return false;
    }
}

bool CDescriptorWalk::ApplyIntegrity(const uint8_t* d)
{
    switch (d[0]) {
    case kTagPayloadCheck:
        m_notes.payloadCheck = {LoadLE32(d + 1), d[7]};
        return true;
    case kTagWholeEncryption:
        m_frame.encrypttype = EncryptType(d[1], kHighestWholeEncryptType);
        NoteAesDescriptor(d);
        m_notes.wholePayloadEncrypted = true;
        return true;
    case kTagRangeEncryption:
        m_frame.encrypttype = EncryptType(d[1], kHighestRangeEncryptType);
        m_frame.encryptoffset = LoadLE16(d + 2);
        m_frame.encryptlen = static_cast<int32_t>(LoadLE32(d + 4));
        NoteAesDescriptor(d);
        return true;
    case kTagSignature:
        // The ORs keep bits that the record already holds. The two algorithm fields gain bit 0
        // only where their byte is 0.
        m_ext.digtalsignaturesamplelen |= LoadLE24(d + 1);
        m_ext.digtalsignatureencdeclen = LoadLE16(d + 4);
        m_ext.digtalsignaturedigestalgorithm |= d[6] == 0;
        m_ext.digtalsignatureencryptalogrithm |= d[7] == 0;
        m_ext.digtalsignatureencdecptr = d + kLongSize;
        return true;
    default:
        return false;
    }
}

/// The stated size only leads to the next descriptor; the fields are held against `rest`, which runs to the end of the
/// area.
void CDescriptorWalk::ApplySized(ByteSpan rest)
{
    const uint8_t* d = rest.data();
    // Byte 7 is read only once it is known to be there. A content length of 20 needs 28 bytes
    // before the area ends, whatever byte 1 states.
    if (d[0] == kTagB0 && rest.size() >= kLongSize && rest.size() >= kLongSize + d[7]) {
        m_ext.tagB0type = LoadLE16(d + 2);
        m_ext.tagB0len = d[7];
        m_ext.tagB0data = d + kLongSize;
    } else if (d[0] == kTagB1) {
        // At least 1, because Run skips 0xB1 with a size of 2 or less in both revisions.
        m_ext.tagB1len = d[1] - 2;
        m_ext.tagB1data = d + 2;
    } else if (d[0] == kTagReference && rest.size() >= kShortSize) {
        // The descriptor holds a distance back from this frame, so `frameseq` must be set before
        // the parse: 100 with a distance of 3 gives 97. The 64-bit step avoids signed overflow.
        m_ext.refframeseq = static_cast<int32_t>(int64_t{m_frame.frameseq} - LoadLE16(d + 2));
    } else if (d[0] == kTagB3 && rest.size() >= kLongSize) {
        // The halves lie on either side of bytes 4 and 5: 0x5678 at byte 2 and 0x1234 at byte 6
        // give 0x12345678.
        m_ext.tagB3value = LoadLE16(d + 2) | uint32_t{LoadLE16(d + 6)} << 16;
        m_ext.tagB3byte1 = d[4];
        m_ext.tagB3byte2 = d[5];
    } else if (d[0] == kTagB4 && !m_early && rest.size() >= kShortSize &&
               rest.size() >= kShortSize + d[2] * d[3] * kB4EntrySize) {
        m_ext.tagB4rows = d[2];
        m_ext.tagB4cols = d[3];
        m_ext.tagB4offset = static_cast<uint16_t>(FramePos(d) + kShortSize);
        m_ext.tagB4size = static_cast<uint16_t>(d[2] * d[3] * kB4EntrySize);
    } else if (d[0] == kTagAes256 && !m_early) {
        // Only sizes of 3 and more get here, so the two bytes that ApplyAes256 skips are there.
        ApplyAes256(rest.first(std::min(rest.size(), kAes256Size)));
    }
}

void CDescriptorWalk::ApplyAes256(ByteSpan descriptor)
{
    CByteReader reader(descriptor.subspan(2));
    // Copies a field whole or not at all; where the descriptor is cut short, the record keeps what
    // it held.
    const auto copy = [&reader](std::span<uint8_t> field) {
        if (const auto bytes = reader.TakeSpan(field.size()))
            std::ranges::copy(*bytes, field.begin());
    };

    const uint8_t algorithm = reader.GetUInt8();
    m_frame.encrypttype = algorithm == 1 ? kEncryptAES256 : algorithm == 2 ? kEncryptSecondAlgorithm : kEncryptNone;
    m_frame.encryptoffset = static_cast<uint16_t>(reader.GetUInt24());
    m_frame.encryptlen = static_cast<int32_t>(reader.GetUInt24());
    copy(m_frame.encryptkeyid);
    m_frame.encryptkeycheck = reader.GetUInt16();
    copy(m_frame.encryptiv);
    m_frame.encryptdesc8pos = FramePos(descriptor.data());
}

} // namespace

bool KxavPayloadCheck::HoldsFor(ByteSpan payload) const
{
    constexpr std::array kChecksums{Sum32, Xor32, Crc32};
    // Kinds 0, 1 and 2 pick Sum32, Xor32 and Crc32; another kind holds only if the expected value
    // is 0. An empty payload never passes.
    return !payload.empty() && expected == (kind < kChecksums.size() ? kChecksums[kind](payload) : 0);
}

KxavNotes ParseExtension(ByteSpan area, KxavRevision revision, FrameInfo& frame, ExtKXAVIFrameInfo& ext)
{
    KxavNotes notes;
    CDescriptorWalk(revision, frame, ext, notes).Run(area);
    return notes;
}

} // namespace Tovra::Vexil
