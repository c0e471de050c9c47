/*
 * Reads the header of an ASF file and keeps what later frame handling asks for. Read checks the
 * fixed head, loads everything behind it into one buffer and hands that to Parse, which walks the
 * child objects and sends each stream description through ParseStreamProperties to the video or
 * the audio parser. The getters and the Fill methods only hand out what that walk stored, so Read
 * has to come first. Outside this class an audio stream goes by its position in m_audioStreams,
 * not by the stream number in the file.
 */
#include "FileAnalzyer/ASF/ASFHeaderObject.h"

#include "FileAnalzyer/ASF/ASFObject.h"
#include "Tools/Utility.h"

namespace Tovra::Vexil {
namespace {

constexpr Guid kHeaderObject = MakeGuid(0x75B22630, 0x668E, 0x11CF, 0xA6D9'00AA0062CE6C);
constexpr Guid kStreamProperties = MakeGuid(0xB7DC0791, 0xA9B7, 0x11CF, 0x8EE6'00C00C205365);
constexpr Guid kVideoMedia = MakeGuid(0xBC19EFC0, 0x5B4D, 0x11CF, 0xA8FD'00805F5C442B);
constexpr Guid kAudioMedia = MakeGuid(0xF8699E40, 0x5B4D, 0x11CF, 0xA8FD'00805F5C442B);

constexpr size_t kObjectHeadSize = 24;
constexpr size_t kHeaderHeadSize = 30;

// Offsets inside a child object count from the first byte of its GUID, so the size test in Parse
// keeps the four-byte load at 92 inside the object.
constexpr size_t kFilePropertiesSize = 104;
constexpr size_t kMinPacketSizeOffset = 92;

constexpr size_t kStreamPropertiesSize = 78;
constexpr size_t kStreamTypeOffset = 24;
constexpr size_t kTypeSpecificLengthOffset = 64;
constexpr size_t kErrorCorrectionLengthOffset = 68;
constexpr size_t kStreamFlagsOffset = 72;
constexpr uint8_t kStreamNumberMask = 0x7F;

/// Files carry a main sound track and a few languages or commentaries; the audio of streams beyond these comes out
/// as that of a stream of no known kind.
constexpr size_t kMaxAudioStreams = 8;

/// In the type-specific data of a video stream.
constexpr size_t kBitmapInfoOffset = 11;

// The match is case-sensitive: a name stored as "h264" comes out as kEncodeUnknown.
int FourCCToEncodeType(uint32_t compression)
{
    switch (compression) {
    case FourCC("X264"):
    case FourCC("H264"):
        return kEncodeH264;
    case FourCC("MP4S"):
    case FourCC("M4S2"):
    case FourCC("MCM4"):
        return kEncodeMPEG4;
    case FourCC("MP43"):
        return kEncodeMsMPEG4V3;
    case FourCC("MP42"):
        return kEncodeMsMPEG4V2;
    case FourCC("WMV1"):
        return kEncodeWMV1;
    case FourCC("WMV2"):
        return kEncodeWMV2;
    case FourCC("HKH4"):
        return kEncodeHikH264;
    case FourCC("N264"):
        return kEncodeN264;
    case FourCC("MJPG"):
        return kEncodeJPEG;
    case FourCC("H265"):
        return kEncodeH265;
    default:
        return kEncodeUnknown;
    }
}

} // namespace

CASFHeaderObject::Outcome CASFHeaderObject::Read(CFileReader& reader)
{
    // A negative count is a failure of the reader itself; a count that is merely too small means
    // that the file ends inside the object.
    const auto shortRead = [](int64_t count) { return count < 0 ? Outcome::ReadError : Outcome::Malformed; };

    std::array<uint8_t, kHeaderHeadSize> head;
    if (const int64_t count = reader.Read(head.data(), head.size()); count != std::ssize(head))
        return shortRead(count);
    // The stored size includes these 30 bytes. A smaller one has to be refused here, or the
    // unsigned subtraction below would wrap around to a huge length.
    const uint64_t size = LoadLE64(&head[kObjectSizeOffset]);
    if (!StartsWithGuid(head, kHeaderObject) || size < kHeaderHeadSize)
        return Outcome::Malformed;

    CByteBuffer children;
    // The limit is tested first, so a damaged 64-bit size never reaches the allocation. A size of
    // 5030 leaves 5000 bytes of children to read.
    if (size > kMaxFrameSize || children.Resize(size - kHeaderHeadSize) != kOk)
        return Outcome::TooLarge;
    if (children.IsEmpty())
        return Outcome::Read;
    if (const int64_t count = reader.Read(children.GetData(), children.GetLength()); count != children.GetLength())
        return shortRead(count);
    return Parse(CByteReader(children.Bytes())) ? Outcome::Read : Outcome::Malformed;
}

bool CASFHeaderObject::Parse(CByteReader children)
{
    // More than a bare object head must be left, which keeps the load of the size field in range.
    // A remainder of 24 bytes or less ends the walk without an error.
    while (children.Remaining() > kObjectHeadSize) {
        const ByteSpan object = children.Rest();
        if (StartsWithGuid(object, kStreamProperties)) {
            // This call moves the shared cursor behind the object by the lengths stored inside it,
            // so the general skip below must not run as well.
            if (!ParseStreamProperties(children))
                return false;
            continue;
        }
        if (StartsWithGuid(object, kAsfFileProperties)) {
            if (object.size() < kFilePropertiesSize)
                return false;
            m_minPacketSize = LoadLE32(&object[kMinPacketSizeOffset]);
        }
        // Only the low four bytes of the size are used, as a signed number. Zero would keep the
        // loop on the same object for ever, and 2^31 or more comes out negative; both are refused.
        const int32_t size = LoadUnaligned<int32_t>(&object[kObjectSizeOffset]);
        if (size <= 0)
            return false;
        // A last object that claims more than is left ends the walk, but what was gathered before
        // it still counts.
        if (!children.Skip(size))
            break;
    }
    return true;
}

// Takes the 78 fixed bytes, then the type-specific data, then skips the error correction data:
// lengths of 18 and 8 move the cursor by 104. All of this is done before the stream type is looked
// at, so streams of other kinds are stepped over correctly too.
bool CASFHeaderObject::ParseStreamProperties(CByteReader& children)
{
    const auto fixed = children.TakeSpan(kStreamPropertiesSize);
    if (!fixed)
        return false;
    const auto typeSpecific = children.TakeSpan(LoadLE32(&(*fixed)[kTypeSpecificLengthOffset]));
    if (!typeSpecific || !children.Skip(LoadLE32(&(*fixed)[kErrorCorrectionLengthOffset])))
        return false;
    if (typeSpecific->empty())
        return true;

    const ByteSpan streamType = fixed->subspan(kStreamTypeOffset);
    // The top bit of the flags byte is not part of the number: 0x82 is stream 2.
    const int streamNumber = (*fixed)[kStreamFlagsOffset] & kStreamNumberMask;
    if (StartsWithGuid(streamType, kVideoMedia)) {
        m_videoStreamNumber = streamNumber;
        return ParseVideoFormat(*typeSpecific);
    }
    if (StartsWithGuid(streamType, kAudioMedia))
        return ParseAudioFormat(*typeSpecific, streamNumber);
    return true;
}

bool CASFHeaderObject::ParseVideoFormat(ByteSpan typeSpecific)
{
    // Clamping the offset keeps subspan valid for data shorter than 11 bytes; ReadBitmapInfo then
    // gets an empty span.
    const ByteSpan bytes = typeSpecific.subspan(std::min(kBitmapInfoOffset, typeSpecific.size()));
    const auto format = ReadBitmapInfo(bytes);
    if (!format || format->biSize > bytes.size())
        return false;
    m_videoFormat = *format;
    // biSize covers the fixed fields and the codec data behind them; if the fixed part is 40
    // bytes, a biSize of 60 leaves 20. They are copied because the span points into a buffer that
    // lives only as long as Read.
    if (format->biSize > BitmapInfo::kSize && m_videoCodecData.empty()) {
        const ByteSpan codecData = bytes.first(format->biSize).subspan(BitmapInfo::kSize);
        m_videoCodecData.assign(codecData.begin(), codecData.end());
    }
    return true;
}

bool CASFHeaderObject::ParseAudioFormat(ByteSpan typeSpecific, int streamNumber)
{
    CByteReader reader(typeSpecific);
    uint16_t cbSize = 0;
    // Once these tests pass, the fixed fields are known to be present and first(cbSize) below
    // stays in range.
    if (!reader.Skip(WaveFormat::kSize) || !reader.ReadUInt16(cbSize) || cbSize > reader.Remaining())
        return false;
    // A pad byte may follow.
    AudioStream stream{streamNumber, ReadWaveFormat(typeSpecific), ReadAacConfig(reader.Rest().first(cbSize))};

    // A stream that is described again keeps its place, with the later description.
    const auto known = std::ranges::find(m_audioStreams, streamNumber, &AudioStream::number);
    if (known != m_audioStreams.end())
        *known = std::move(stream);
    else if (m_audioStreams.size() < kMaxAudioStreams)
        m_audioStreams.push_back(std::move(stream));
    return true;
}

// The result is the position in the list: if the header lists streams 5 and 2, they become 0 and
// 1. It fits a uint8_t because ParseAudioFormat stops adding at kMaxAudioStreams.
std::optional<uint8_t> CASFHeaderObject::FindAudioStream(int streamNumber) const
{
    const auto known = std::ranges::find(m_audioStreams, streamNumber, &AudioStream::number);
    if (known == m_audioStreams.end())
        return std::nullopt;
    return static_cast<uint8_t>(known - m_audioStreams.begin());
}

const std::optional<AacConfig>& CASFHeaderObject::GetAacConfig(const FrameInfo& frame) const
{
    // Static, because the method returns a reference and needs something lasting to refer to when
    // the channel names no stream.
    static const std::optional<AacConfig> kNone;
    return frame.macurchannel < m_audioStreams.size() ? m_audioStreams[frame.macurchannel].aacConfig : kNone;
}

int CASFHeaderObject::GetVideoEncodeType() const
{
    return FourCCToEncodeType(m_videoFormat.biCompression);
}

void CASFHeaderObject::FillVideoInfo(FrameInfo& frame) const
{
    frame.width = m_videoFormat.biWidth;
    frame.height = m_videoFormat.biHeight;
    frame.encodetype = GetVideoEncodeType();
}

// `audioStream` must be a position from FindAudioStream; at() throws for one that is not in the
// list.
void CASFHeaderObject::FillAudioInfo(FrameInfo& frame, uint8_t audioStream) const
{
    const WaveFormat& format = m_audioStreams.at(audioStream).format;
    frame.macurchannel = audioStream;
    frame.channels = format.nChannels;
    frame.samplespersec = static_cast<int>(format.nSamplesPerSec);
    frame.bitspersec = format.BitRate();
    frame.encodetype = WaveTagToAudioType(format.wFormatTag);
    // For PCM the sample width refines the type that the format tag gave; a width of 0 leaves it
    // at kEncodePCM16.
    if (frame.encodetype == kEncodePCM16 && format.wBitsPerSample != 0)
        frame.encodetype = PcmEncodeType(format.wBitsPerSample);
    frame.bitspersample = frame.encodetype == kEncodePCM8 ? 8 : 16;
}

} // namespace Tovra::Vexil
