#pragma once

// Single PES packets (ISO/IEC 13818-1, 2.4.3.6), read in place. `pes` begins at the packet's start code and may go on
// beyond its end.

#include "Records/FrameInfo.h"

#include <optional>
#include <span>

namespace Tovra::Vexil {

// A start code is the prefix 00 00 01 and the stream_id, as LoadBE32 reads them.
constexpr uint32_t kProgramEndCode = 0x1B9;
constexpr uint32_t kPackStartCode = 0x1BA;
constexpr uint32_t kSystemHeaderCode = 0x1BB;
constexpr uint32_t kStreamMapCode = 0x1BC;
constexpr uint32_t kPrivateStream1Code = 0x1BD;
constexpr uint32_t kPaddingStreamCode = 0x1BE;
constexpr uint32_t kPrivateStream2Code = 0x1BF;
constexpr uint32_t kFirstAudioCode = 0x1C0;
constexpr uint32_t kFirstVideoCode = 0x1E0;

constexpr size_t kPESCodeSize = 4;
/// The start code and PES_packet_length.
constexpr size_t kPESPrefixSize = 6;
/// Up to and including PES_header_data_length.
constexpr size_t kPESFixedHeaderSize = 9;
constexpr size_t kPESFlagsPos = 6;
constexpr uint8_t kPESPriorityBit = 0x08;
constexpr uint32_t kPTSTicksPerMs = 90;
constexpr int kPTSTicksPerSecond = kPTSTicksPerMs * kMsPerSecond;

constexpr bool IsPESStartCode(uint32_t code)
{
    return code >= kStreamMapCode && code <= 0x1FF;
}

constexpr bool IsAudioStreamID(uint32_t code)
{
    return code >= kFirstAudioCode && code <= 0x1DF;
}

constexpr bool IsVideoStreamID(uint32_t code)
{
    return code >= kFirstVideoCode && code <= 0x1EF;
}

constexpr bool IsPrivateStream1(uint32_t code)
{
    return code == kPrivateStream1Code;
}

/// Whether the code begins a pack header, a system header or a PES packet.
constexpr bool IsPSUnitCode(uint32_t code)
{
    return code == kPackStartCode || code == kSystemHeaderCode || IsPESStartCode(code);
}

/// For audio of which neither the tables nor a frame header state the rate.
constexpr int AssumedSampleRate(int encodeType)
{
    return IsG711(encodeType) ? kNarrowbandRate : 16000;
}

struct PESPayloadInfo {
    // Recorders mark the frame boundaries of private codecs in the last stuffing byte of the header.
    static constexpr uint8_t kFlagsPresent = 0x80;
    static constexpr uint8_t kContinuesFrame = 0x02;
    static constexpr uint8_t kMoreFollows = 0x01;

    ByteSpan data;
    uint8_t privateFlags = 0;
    bool priority = false;
    bool broken = false; ///< The packet is cut short or contradicts itself.
};

/// Whether a group of PTS bits counts only when its marker bit is set. The program stream readers take the bits as they
/// are; the transport stream and KXPS readers take a group without its marker for 0.
enum class PESMarkers { Ignore, Check };

/// What the fixed part of a PES header says.
struct PESHeader {
    size_t declaredLength; ///< Of the whole packet, by PES_packet_length; kPESPrefixSize when it is unbounded.
    size_t headerLength;   ///< Where the payload begins. May exceed the bytes given.
    bool declaresPts;
    std::optional<uint64_t> pts; ///< When the header declares one and the bytes hold it.
};

/// The time stamp and the payload of a packet in a program stream.
class CPESParser {
public:
    /// Leaves `pts` alone when the packet has none.
    static bool GetPTS(ByteSpan pes, uint64_t& pts);
    /// Gives the number of bytes to step over: only the start code when the header cannot be used.
    static size_t GetPayloadWithParse(ByteSpan pes, PESPayloadInfo& payload);
};

/// The length of the whole packet by its own word.
size_t DeclaredPESLength(std::span<const uint8_t, kPESPrefixSize> prefix);
/// Where the payload begins.
size_t PESHeaderLength(std::span<const uint8_t, kPESFixedHeaderSize> header);

/// The header of the packet that `pes` begins with; nothing for fewer than kPESFixedHeaderSize bytes.
std::optional<PESHeader> ReadPESHeader(ByteSpan pes, PESMarkers markers);

/// The length of the packet when all of it is there, else that of its start code.
size_t GetPESLength(ByteSpan pes);

/// The index of the first start code at or after `from` that IsPESStartCode accepts, or `bytes.size()`.
size_t FindNextPESStartCode(ByteSpan bytes, size_t from);

/// Sets `payload` to as much of the payload as is there, and gives the length that the packet declares. `pes` holds at
/// least kPESFixedHeaderSize bytes.
size_t LocatePESPayload(ByteSpan pes, ByteSpan& payload);

} // namespace Tovra::Vexil
