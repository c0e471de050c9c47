#pragma once

// The frame layout of KXAV, which ZLAV shares. All fields are little-endian.
//
//   head (24 bytes) | descriptors (0 to 255 bytes) | payload | tail (8 bytes)

#include "Records/FrameInfo.h"
#include "Tools/ByteOrder.h"

#include <optional>

namespace Tovra::Vexil {

constexpr int kKxavHeadSize = 24;
constexpr int kKxavTailSize = 8;

/// ZLAV has the narrower revision, which lacks some descriptors and the later ends of the code tables.
enum class KxavRevision { Early, Current };

struct KxavDialect {
    int streamType;
    uint32_t headMagic;
    uint32_t tailMagic;
    KxavRevision revision;
};

constexpr KxavDialect kKxavDialect{kStreamKXAV, FourCC("KXAV"), FourCC("kxav"), KxavRevision::Current};
constexpr KxavDialect kZlavDialect{kStreamZLAV, FourCC("ZLAV"), FourCC("zlav"), KxavRevision::Early};

struct KXAVFrameHead {
    uint8_t type;
    uint8_t variant;
    int32_t sequence;
    int32_t totalLength; ///< Head and tail included.
    uint32_t date;
    uint16_t timestampMs;
    uint8_t extensionLength;
    bool checkByteHolds;

    static KXAVFrameHead Read(std::span<const uint8_t, kKxavHeadSize> bytes);

    int PayloadPos() const { return kKxavHeadSize + extensionLength; }
    bool IsWatermark() const;
    /// Whether the analyzers accept the head.
    bool IsSound() const;
    /// The stricter test on which a whole stream is taken for this format.
    bool IsTypical() const;
    /// Sets `frametype` and `framesubtype`.
    void Classify(KxavRevision revision, FrameInfo& frame) const;
};

struct KXAVFrameTail {
    uint32_t magic;
    uint32_t totalLength;

    /// From the end of a frame.
    static KXAVFrameTail Read(ByteSpan frame);
};

/// The payload of a whole frame with a sound head, with any prefix that it has.
ByteSpan KxavPayload(ByteSpan frame);

// The prefixes below are read from `framebody`, and only from its first `clearLength` bytes: the rest is ciphertext.

/// Moves the prefix of data sub-kinds 21 and 22 from the body into the record.
void TakeDataPrefix(FrameInfo& frame, size_t clearLength);
/// The key that a data frame of sub-kind 25 carries; empty when it carries none.
ByteSpan FindKeyBlock(const FrameInfo& frame, size_t clearLength);

/// Moves the watermark header from the body into the record, and says whether the watermark is intact.
bool TakeWatermark(FrameInfo& frame);

} // namespace Tovra::Vexil
