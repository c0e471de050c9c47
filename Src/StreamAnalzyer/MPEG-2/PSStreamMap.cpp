/*
 * Gathers what program stream maps and private descriptors say about the streams, and answers from
 * it which codec and parameters a packet or frame has. ParsePSMapTable stores stream types by
 * stream id and the latest descriptors. Classify looks a packet's start code up in them and sets
 * the current video or audio codec, so it has to run before DescribeAudio for the map's audio
 * codec to count. Where nothing has named a codec, DetectVideoCodec and DescribeAudio probe the
 * payload and keep the result for later frames.
 */
#include "StreamAnalzyer/MPEG-2/PSStreamMap.h"

#include "AVTool/AudioFrame.h"
#include "ESParse/CodecProbe.h"
#include "ESParse/StartCode.h"
#include "StreamAnalzyer/MPEG-2/PESParser.h"
#include "Tools/Log.h"

#include <algorithm>

namespace Tovra::Vexil {
namespace {

/// Without descriptors and entries.
constexpr size_t kEmptyMapSize = 16;
// Stands in for a stream's start code when descriptors belong to the whole program. A KXES
// descriptor there marks the stream variant, but its fields are not read.
constexpr uint32_t kProgramCode = 0;
constexpr size_t kKXTagSize = 4;

// `minSize` counts from the tag on. For a marked kind it must be at least 4, because the two mark
// bytes are read with no other check.
struct HikDescriptorKind {
    const char* name;
    size_t minSize;
    bool marked; ///< "HK" follows the length.
};

/// From kHikStreamTag on.
constexpr HikDescriptorKind kHikDescriptors[] = {{"Stream", kHikStreamSize, true},
                                                 {"Device", 20, true},
                                                 {"Video", kHikVideoSize, false},
                                                 {"Audio", kHikAudioSize, false},
                                                 {"Video Clip", 10, false}};

constexpr int kDefaultBitsPerSample = 16;

// The table is indexed by tag, so its five rows cover 0x40 to 0x44 and a new row at its end widens
// the range.
bool IsHikTag(uint8_t tag)
{
    return tag >= kHikStreamTag && tag < kHikStreamTag + std::size(kHikDescriptors);
}

// The map has one stream type for G.726, and the bit rate of the audio descriptor selects the
// variant. Any other rate makes the codec unknown.
int G726EncodeType(int bitRate)
{
    switch (bitRate) {
    case 40000:
        return kEncodeG726At40;
    case 32000:
        return kEncodeG726At32;
    case 24000:
        return kEncodeG726At24;
    case 16000:
        return kEncodeG726At16;
    default:
        return kEncodeUnknown;
    }
}

void DescribeFromPayload(FrameInfo& frame)
{
    // The assumed rate goes in first, so that what an ADTS header says can replace it.
    frame.samplespersec = AssumedSampleRate(frame.encodetype);
    if (frame.encodetype == kEncodeAAC)
        GetADTSAudioInfo(frame.Body(), frame);
}

} // namespace

size_t CPSStreamMap::ParsePSMapTable(ByteSpan bytes)
{
    const auto available = static_cast<int>(bytes.size());
    if (bytes.size() < kEmptyMapSize) {
        VX_LOG(kLogError, "PS MAP must more than %d bytes, actual:%d.\n", static_cast<int>(kEmptyMapSize), available);
        return kPESCodeSize;
    }
    const size_t length = DeclaredPESLength(bytes.first<kPESPrefixSize>());
    if (bytes.size() < length) {
        VX_LOG(kLogError, "Program_stream_map_length(%d) is LESS than the input buffer len(%d).\n",
               static_cast<int>(length - kPESPrefixSize), available);
        return kPESCodeSize;
    }
    const uint16_t infoLength = LoadBE16(&bytes[kMapInfoLengthPos]);
    // Also keeps the entry size below from wrapping under zero. A map of 40 bytes can hold at most
    // 24 bytes of program descriptors.
    if (infoLength + kEmptyMapSize > length) {
        VX_LOG(kLogError, "Program_stream_info_length(%d) is too large, PS MAP len(%d).\n", infoLength,
               static_cast<int>(length));
        return kPESCodeSize;
    }

    // For a length of 40 and an infoLength of 10, the descriptors are bytes 10 to 19 and the
    // entries the 14 bytes from 22 to 35, with the CRC behind them. Program descriptors take
    // effect even when the entries turn out to be damaged.
    ParseDescriptors(bytes.subspan(kMapInfoPos, infoLength), kProgramCode);
    // The entries are taken to reach the CRC, whatever elementary_stream_map_length says.
    const ByteSpan entries = bytes.first(length - kMapCrcSize).last(length - kEmptyMapSize - infoLength);
    return ParseEntries(CByteReader(entries)) ? length : kPESCodeSize;
}

// Types add up over maps: a stream id that a later map leaves out keeps its earlier type. Entries
// read before a damaged one stay in force as well.
bool CPSStreamMap::ParseEntries(CByteReader entries)
{
    while (entries.Remaining() != 0) {
        const auto entry = ReadMapEntry(entries);
        if (!entry) {
            VX_LOG(kLogError, "Wrong in Elementary Stream Map.\n");
            return false;
        }
        std::optional<uint8_t>& known = m_streamTypes[entry->elementary_stream_id];
        if (known && known != entry->stream_type)
            VX_LOG(kLogNotice, "PS MAP: stream type changed, old value:%d, new value:%d.\n", *known,
                   entry->stream_type);
        // Stored before the descriptors are checked, so an entry whose descriptors run past the
        // end still names its stream.
        known = entry->stream_type;
        if (!entry->descriptors) {
            VX_LOG(kLogError, "Wrong stream info len in PS MAP.\n");
            return false;
        }
        ParseDescriptors(*entry->descriptors, StartCodeWord(entry->elementary_stream_id));
    }
    return true;
}

void CPSStreamMap::ParseDescriptors(ByteSpan bytes, uint32_t streamCode)
{
    while (bytes.size() > kDescriptorHeadSize) {
        size_t size = kDescriptorHeadSize + bytes[1];
        // The second byte of a KXES descriptor belongs to its tag and is no length, so the size
        // comes from ParseKXDescriptor instead.
        if (bytes.size() >= kKXTagSize && LoadBE32(bytes.data()) == FourCC("KXES")) {
            m_nStreamType = kStreamKXPS;
            size = ParseKXDescriptor(bytes, streamCode);
        } else if (IsHikTag(bytes[0])) {
            m_nStreamType = kStreamHikPS;
            // A descriptor that runs past the end still marks the variant, but is not read. The
            // clamp below then ends the loop.
            if (size <= bytes.size())
                ParseHIKDescriptor(bytes.first(size));
        }
        bytes = bytes.subspan(std::min(size, bytes.size()));
    }
}

// Gives the number of bytes to step over: the whole descriptor when it was read, otherwise only
// the tag. The size check covers what both readers need, so the video result can be dereferenced
// for its date.
size_t CPSStreamMap::ParseKXDescriptor(ByteSpan bytes, uint32_t streamCode)
{
    if (bytes.size() < kKXDescriptorSize)
        return kKXTagSize;
    if (IsAudioStreamID(streamCode))
        m_kxAudio = ReadKXAudioDescriptor(bytes);
    else if (IsVideoStreamID(streamCode))
        m_curDate = ReadKXVideoDescriptor(bytes)->date;
    else
        return kKXTagSize;
    return kKXDescriptorSize;
}

// `descriptor` is exactly one descriptor with a tag that IsHikTag accepts. The device and video
// clip kinds are checked but not stored, and the minimum size of the stream kind ensures that its
// date can be read.
void CPSStreamMap::ParseHIKDescriptor(ByteSpan descriptor)
{
    const uint8_t tag = descriptor[0];
    const HikDescriptorKind& kind = kHikDescriptors[tag - kHikStreamTag];
    if (descriptor.size() < kind.minSize) {
        VX_LOG(kLogError, "Descriptor len is too small, MAYBE not HIK %s descriptor.\n", kind.name);
        return;
    }
    const ByteSpan mark = descriptor.subspan(kDescriptorHeadSize);
    if (kind.marked && (mark[0] != 'H' || mark[1] != 'K')) {
        VX_LOG(kLogError, "Wrong compony mark, need:'HK', actual:'%c%c'.\n", mark[0], mark[1]);
        return;
    }
    if (tag == kHikStreamTag)
        m_curDate = *ReadHikStreamDate(descriptor);
    else if (tag == kHikVideoTag)
        m_hikVideo = ReadHikVideoDescriptor(descriptor);
    else if (tag == kHikAudioTag)
        m_hikAudio = ReadHikAudioDescriptor(descriptor);
}

int CPSStreamMap::Classify(uint32_t code)
{
    const std::optional<uint8_t>& streamType = m_streamTypes[static_cast<uint8_t>(code)];
    const StreamCodec codec = streamType ? FindStreamCodec(*streamType, m_dialect) : StreamCodec{};
    // An audio type in the map outranks the stream id: type 0x90 on id 0xE0 makes that stream
    // G.711 audio.
    if (codec.frameType == kFrameAudio) {
        m_nAudioEncodeType = codec.encodeType;
        return kFrameAudio;
    }
    if (IsAudioStreamID(code))
        return kFrameAudio;
    // With auto detection on, a standard type such as 0x1B is passed over, so the stream id alone
    // decides and the codec stays as it was. Private codecs are still taken from the map.
    if (codec.frameType == kFrameVideo && (codec.isPrivate || !m_bAutoDetectVideoEncodeType)) {
        m_nVideoEncodeType = codec.encodeType;
        return kFrameVideo;
    }
    return IsVideoStreamID(code) ? kFrameVideo : kFrameUnknown;
}

void CPSStreamMap::DetectVideoCodec(ByteSpan payload)
{
    if (m_nVideoEncodeType != kEncodeUnknown)
        return;
    // The codes that the stream types of these codecs give.
    switch (ProbeVideoCodecByHeaders(payload)) {
    case ProbedCodec::MPEG2:
        m_nVideoEncodeType = kEncodeMPEG2;
        break;
    case ProbedCodec::MPEG4:
        m_nVideoEncodeType = kEncodeMPEG4;
        break;
    case ProbedCodec::H264:
        m_nVideoEncodeType = kEncodeH264;
        break;
    case ProbedCodec::H265:
        m_nVideoEncodeType = kEncodeH265;
        break;
    // The codec stays open, so the next payload is probed again.
    case ProbedCodec::Unknown:
        break;
    }
}

void CPSStreamMap::DescribeAudio(FrameInfo& frame)
{
    // Files written without a map, as DVD and many recorders write them, still say what they hold in their headers.
    if (m_nAudioEncodeType == kEncodeUnknown && !m_kxAudio && !m_hikAudio && !m_hikMedia)
        m_nAudioEncodeType = ProbeAudioCodec(frame.Body());
    frame.encodetype = m_nAudioEncodeType;
    frame.channels = 1;
    frame.bitspersample = kDefaultBitsPerSample;
    // Sources rank as KXES, then the Hik data, then the payload. A KXES codec that differs from
    // the map's is logged and still wins, since Describe overwrites the field.
    if (m_kxAudio) {
        if (m_kxAudio->encodeType != m_nAudioEncodeType)
            VX_LOG(kLogWarning, "EncodeType in KXES is not same with PS MAP.\n");
        m_kxAudio->Describe(frame);
    } else if (m_hikAudio || m_hikMedia) {
        DescribeHikAudio(frame);
    } else {
        DescribeFromPayload(frame);
        if (IsMpegAudio(frame.encodetype))
            m_mpegAudio.Describe(frame.Body(), frame);
    }
}

void CPSStreamMap::DescribeHikAudio(FrameInfo& frame) const
{
    if (m_hikMedia) {
        frame.channels = m_hikMedia->channels;
        frame.bitspersample = m_hikMedia->bitsPerSample;
        frame.samplespersec = m_hikMedia->sampleRate;
        frame.bitspersec = m_hikMedia->bitRate;
    }
    if (!m_hikAudio)
        return;
    if (m_hikMedia && (m_hikMedia->bitRate != m_hikAudio->bitRate || m_hikMedia->sampleRate != m_hikAudio->sampleRate))
        VX_LOG(kLogWarning,
               "Parameter is different between HIKMediaInfo and AudioDescriptor, AudioDescriptor is prior!\n");
    // The descriptor has no channel count or sample size, so those keep the values from the media
    // info or the defaults of DescribeAudio.
    frame.samplespersec = m_hikAudio->sampleRate;
    frame.bitspersec = m_hikAudio->bitRate;
    // Stream type 0x96 gives the 32 kbit/s variant at first; a descriptor with 16000 turns it into
    // kEncodeG726At16.
    if (frame.encodetype == kEncodeG726At32)
        frame.encodetype = G726EncodeType(m_hikAudio->bitRate);
}

} // namespace Tovra::Vexil
