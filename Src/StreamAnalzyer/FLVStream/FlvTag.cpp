/*
 * Recognises tag headers and turns tag data into payloads that a decoder can take without the
 * container. ParseAvcSequenceHeader stores the parameter sets in the codec state, and
 * ExtractPayload uses them for later key frames, so sequence headers must be parsed before the
 * frames that depend on them. ExtractPayload replaces H.264 lengths with start codes and puts an
 * ADTS header before AAC. Both go through MakeRoomInFront, which works inside the tag's own memory
 * if it can and copies otherwise.
 */
#include "StreamAnalzyer/FLVStream/FlvTag.h"

#include "AVTool/SampleFormat.h"
#include "ESParse/H264ESParser.h"
#include "Tools/ByteReader.h"

#include <algorithm>

namespace Tovra::Vexil::Flv {
namespace {

/// How far into a key frame its own parameter sets may begin.
constexpr size_t kParameterSetReach = 256;
/// Far more than an encoder writes. The sets are copied in front of every key frame, however small that is.
constexpr size_t kMaxParameterSetsSize = 4096;

std::optional<ByteSpan> TakeParameterSet(CByteReader& record)
{
    uint16_t length = 0;
    return record.ReadBE16(length) ? record.TakeSpan(length) : std::nullopt;
}

// Walks the units by their lengths and looks only at those that begin within the reach. The
// position is 64-bit, so a damaged length near the 32-bit limit ends the loop instead of wrapping
// back into the data.
bool HasParameterSets(ByteSpan units)
{
    const size_t reach = std::min(units.size(), kParameterSetReach);
    for (uint64_t pos = 0; pos < reach && pos + kNalLengthSize < units.size();
         pos += kNalLengthSize + LoadBE32(&units[pos])) {
        const int nalType = H264::NalType(units[pos + kNalLengthSize]);
        if (nalType == H264::kNalSps || nalType == H264::kNalPps)
            return true;
    }
    return false;
}

/// The length-prefixed units without the stray bytes that may end a key frame; empty when they are malformed.
ByteSpan WholeUnits(ByteSpan units, bool keyFrame)
{
    CByteReader reader(units);
    // A key frame may end in up to four stray bytes, which are left out of the result; in an inter
    // frame any remainder makes the whole data malformed. A zero length is refused in key frames
    // only.
    while (reader.Remaining() > (keyFrame ? kNalLengthSize : 0)) {
        uint32_t length = 0;
        if (!reader.ReadBE32(length) || (keyFrame && length == 0) || !reader.Skip(length))
            return {};
    }
    return units.first(reader.Position());
}

/// Puts a start code in place of the length of each of the whole units.
void WriteStartCodes(std::span<uint8_t> units)
{
    for (size_t pos = 0; pos < units.size();) {
        // The length must be read before the start code overwrites it. Both take four bytes, so no
        // unit moves.
        const uint32_t length = LoadBE32(&units[pos]);
        std::ranges::copy(kAnnexBStartCode, &units[pos]);
        pos += kNalLengthSize + length;
    }
}

/// `payload`, which lies in the tag's data, behind `room` bytes for the caller to fill. Empty when memory runs out.
std::span<uint8_t> MakeRoomInFront(const TagData& data, ByteSpan payload, size_t room, CBlockList& copies)
{
    if (!data.rewritable.empty()) {
        // `rewritable` ends where `bytes` ends, so the difference in size is the space in front of
        // the tag data. With 11 bytes there and a payload 5 bytes into the data, 16 are free, and
        // a room of 7 starts at offset 9. The payload itself stays where it is.
        const size_t free = data.rewritable.size() - data.bytes.size() + (payload.data() - data.bytes.data());
        if (room <= free)
            return data.rewritable.subspan(free - room, room + payload.size());
    }
    uint8_t* copy = copies.Add(room + payload.size());
    if (!copy)
        return {};
    std::ranges::copy(payload, copy + room);
    return {copy, room + payload.size()};
}

int ConvertAvcNalus(const TagData& data, const CodecState& state, CBlockList& copies, ByteSpan& payload)
{
    const bool keyFrame = !IsInterFrame(data.bytes);
    const ByteSpan units = WholeUnits(data.bytes.subspan(kAvcHeaderSize), keyFrame);
    if (units.empty())
        return kErrBadParameter;

    // Sets are added only to a key frame that does not bring its own, and only once a sequence
    // header has supplied them.
    const bool needsSets = keyFrame && state.parameterSets && !HasParameterSets(units);
    const ByteSpan sets = needsSets ? ByteSpan(*state.parameterSets) : ByteSpan();
    const std::span<uint8_t> annexB = MakeRoomInFront(data, units, sets.size(), copies);
    if (annexB.empty())
        return kErrOutOfMemory;
    // With rewritable data this destroys the lengths in the tag itself, so the same bytes cannot
    // be converted a second time.
    WriteStartCodes(annexB.subspan(sets.size()));
    std::ranges::copy(sets, annexB.begin());
    payload = annexB;
    return kOk;
}

// Returns the payload unchanged when no header can be built for it. An empty result means that
// memory ran out, which the caller can rely on because it passes no empty payload.
ByteSpan AddAdtsHeader(const TagData& data, ByteSpan payload, const AacConfig& config, CBlockList& copies)
{
    const std::optional<AdtsHeaderBytes> header = BuildAdtsHeader(config, payload.size());
    if (!header)
        return payload;
    const std::span<uint8_t> frame = MakeRoomInFront(data, payload, kAdtsHeaderSize, copies);
    if (!frame.empty())
        std::ranges::copy(*header, frame.begin());
    return frame;
}

} // namespace

std::optional<TagHeader> ReadTagHeader(const uint8_t* bytes)
{
    const uint8_t type = bytes[0];
    if (type != kTagAudio && type != kTagVideo && type != kTagScript)
        return std::nullopt;
    // The timestamp's top byte follows its lower three: bytes 00 00 10 01 give 0x01000010.
    const TagHeader header{type, LoadBE24(&bytes[1]), uint32_t{bytes[7]} << 24 | LoadBE24(&bytes[4])};
    const uint32_t streamId = LoadBE24(&bytes[8]);
    // A zero data size or a nonzero stream ID is refused too, which lowers the chance of taking
    // payload bytes for a header during a search.
    return header.dataSize != 0 && streamId == 0 ? std::optional(header) : std::nullopt;
}

void ParseAvcSequenceHeader(ByteSpan record, CodecState& state)
{
    constexpr size_t kSpsCountOffset = 5;
    CByteReader reader(record);
    if (!reader.Skip(kSpsCountOffset))
        return;
    const int spsCount = reader.GetUInt8() & 0x1F;
    const auto sps = TakeParameterSet(reader);
    // The further sequence parameter sets are skipped only to reach the picture parameter sets
    // behind them.
    for (int i = 1; i < spsCount; ++i) {
        if (!TakeParameterSet(reader))
            return;
    }
    const auto pps = reader.Skip(1) ? TakeParameterSet(reader) : std::nullopt;
    if (!sps || !pps || sps->size() + pps->size() > kMaxParameterSetsSize)
        return;

    // Built aside and swapped in whole, so copies of the state keep the sets they share. Equal
    // sets leave the old pointer in place, and states that share it still compare equal.
    std::vector<uint8_t> sets;
    for (const ByteSpan part : {ByteSpan(kAnnexBStartCode), *sps, ByteSpan(kAnnexBStartCode), *pps})
        sets.insert(sets.end(), part.begin(), part.end());
    // Live sources repeat the header before every key frame.
    if (!state.parameterSets || *state.parameterSets != sets)
        state.parameterSets = std::make_shared<const std::vector<uint8_t>>(std::move(sets));
}

int ExtractPayload(uint8_t tagType, const TagData& tagData, const CodecState& state, CBlockList& copies,
                   FrameInfo& frame)
{
    // Must not be empty: the first byte is read for the codec before the size is tested.
    const ByteSpan data = tagData.bytes;
    const bool avc = tagType == kTagVideo && CodecId(data) == kCodecAvc;
    const bool aac = tagType == kTagAudio && SoundFormat(data) == kSoundFormatAac;
    const size_t headerSize = avc ? kAvcHeaderSize : aac ? kAacHeaderSize : kPlainHeaderSize;
    if (data.size() <= headerSize)
        return kErrBadParameter;

    ByteSpan payload = data.subspan(headerSize);
    // Data already in start-code form is handed out where it lies, without added parameter sets.
    if (avc && !state.hasStartCodes) {
        if (const int result = ConvertAvcNalus(tagData, state, copies, payload); result != kOk)
            return result;
    } else if (aac) {
        payload = AddAdtsHeader(tagData, payload, state.aacConfig, copies);
        if (payload.empty())
            return kErrOutOfMemory;
    }
    frame.SetData(payload);
    frame.SetBody(payload);
    return kOk;
}

size_t MaxGrowth(const CodecState& state)
{
    // The larger of the two is enough, since a tag gains either an ADTS header or parameter sets,
    // not both.
    return std::max(kAdtsHeaderSize, state.parameterSets ? state.parameterSets->size() : 0);
}

} // namespace Tovra::Vexil::Flv
