#pragma once

// The frame layout of KXAV, which ZLAV shares. All fields are little-endian.
//
//   head (24 bytes) | descriptors (0 to 255 bytes) | payload | tail (8 bytes)

#include "Records/FrameInfo.h"
#include "Tools/ByteOrder.h"
#include "Tools/Checksum.h"

#include <algorithm>
#include <array>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

/// The head byte that gives the length of the descriptors.
constexpr size_t kKxavExtensionLengthPos = 22;

/// Head byte 4.
namespace KxavType {
constexpr uint8_t kVendorData = 0x55;
constexpr uint8_t kUnclassified = 0x80;
constexpr uint8_t kAudio = 0xF0;
constexpr uint8_t kData = 0xF1;
constexpr uint8_t kSecondData = 0xF2;
constexpr uint8_t kJpeg = 0xFB;
constexpr uint8_t kP = 0xFC;
constexpr uint8_t kI = 0xFD;
constexpr uint8_t kB = 0xFE;
} // namespace KxavType

/// Data sub-kinds by the variant byte.
constexpr std::array<uint8_t, 24> kKxavDataSubKinds{15, 0,  0,  0, 0, 7,  0,  0,  13, 12, 10, 9,
                                                    17, 14, 11, 0, 0, 22, 21, 23, 0,  24, 25, 26};
constexpr size_t kKxavEarlyDataSubKindCount = 15;
constexpr int kKxavSubKindVendorZero = 256;

/// The low byte of the sum of the head's bytes ahead of its check byte. Every frame pays for it, and a loop of 23
/// dependent adds takes longer than the rest of reading the head.
inline uint8_t KxavHeadSum(std::span<const uint8_t, kKxavHeadSize> bytes)
{
#ifdef __SSE2__
    // Bytes 0-15, and 16-22 from a load at byte 8 that drops what the first load has and the check byte.
    const auto load = [&bytes](int offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&bytes[offset]));
    };
    const __m128i rest = _mm_and_si128(load(8), _mm_set_epi64x(0x00FFFFFFFFFFFFFF, 0));
    const __m128i zero = _mm_setzero_si128();
    const __m128i sums = _mm_add_epi64(_mm_sad_epu8(load(0), zero), _mm_sad_epu8(rest, zero));
    return static_cast<uint8_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
#else
    return Sum8(bytes.first<kKxavHeadSize - 1>());
#endif
}

struct KXAVFrameHead {
    uint8_t type;
    uint8_t variant;
    int32_t sequence;
    int32_t totalLength; ///< Head and tail included.
    uint32_t date;
    uint16_t timestampMs;
    uint8_t extensionLength;
    bool checkByteHolds;

    static KXAVFrameHead Read(std::span<const uint8_t, kKxavHeadSize> bytes)
    {
        return {.type = bytes[4],
                .variant = bytes[5],
                .sequence = static_cast<int32_t>(LoadLE32(&bytes[8])),
                .totalLength = static_cast<int32_t>(LoadLE32(&bytes[12])),
                .date = LoadLE32(&bytes[16]),
                .timestampMs = LoadLE16(&bytes[20]),
                .extensionLength = bytes[kKxavExtensionLengthPos],
                .checkByteHolds = KxavHeadSum(bytes) == bytes[23]};
    }

    int PayloadPos() const { return kKxavHeadSize + extensionLength; }
    bool IsWatermark() const
    {
        constexpr uint8_t kVariantWatermark = 6;
        return variant == kVariantWatermark;
    }
    /// Whether the analyzers accept the head.
    bool IsSound() const
    {
        return checkByteHolds && totalLength >= PayloadPos() + kKxavTailSize && totalLength < kMaxFrameSize;
    }
    /// The stricter test on which a whole stream is taken for this format.
    bool IsTypical() const;
    /// Sets `frametype` and `framesubtype`.
    void Classify(KxavRevision revision, FrameInfo& frame) const
    {
        const bool early = revision == KxavRevision::Early;
        frame.frametype = kFrameUnknown;
        frame.framesubtype = 0;
        if (type >= KxavType::kJpeg && type <= KxavType::kB) {
            frame.frametype = kFrameVideo;
            frame.framesubtype = VideoSubtype();
        } else if (type == KxavType::kAudio) {
            frame.frametype = kFrameAudio;
        } else if (type == KxavType::kData || (type == KxavType::kSecondData && !early)) {
            frame.frametype = kFrameData;
            if (variant < (early ? kKxavEarlyDataSubKindCount : kKxavDataSubKinds.size()))
                frame.framesubtype = kKxavDataSubKinds[variant];
        } else if (type == KxavType::kVendorData) {
            frame.frametype = kFrameData;
            frame.framesubtype = variant != 0 ? variant : kKxavSubKindVendorZero;
        }
    }

    /// Of a video head.
    int VideoSubtype() const
    {
        switch (type) {
        case KxavType::kI:
            return variant == 1 ? kSubtypeIVariant1 : variant == 2 ? kSubtypeIVariant2 : kSubtypeI;
        case KxavType::kP:
            return variant == 1 ? kSubtypePVariant1 : kSubtypeP;
        case KxavType::kB:
            return kSubtypeB;
        default:
            return kSubtypeJPEG;
        }
    }
};

struct KXAVFrameTail {
    uint32_t magic;
    uint32_t totalLength;

    /// From the end of a frame.
    static KXAVFrameTail Read(ByteSpan frame)
    {
        const auto tail = frame.last<kKxavTailSize>();
        return {LoadBE32(&tail[0]), LoadLE32(&tail[4])};
    }
};

/// The payload of a whole frame with a sound head, with any prefix that it has.
inline ByteSpan KxavPayload(ByteSpan frame)
{
    const size_t end = frame.size() - kKxavTailSize;
    // A file can change between its parse and a read by index.
    return frame.first(end).subspan(std::min<size_t>(kKxavHeadSize + frame[kKxavExtensionLengthPos], end));
}

// The prefixes below are read from `framebody`, and only from its first `clearLength` bytes: the rest is ciphertext.

/// Moves the prefix of data sub-kinds 21 and 22 from the body into the record.
void TakeDataPrefix(FrameInfo& frame, size_t clearLength);
/// The key that a data frame of sub-kind 25 carries; empty when it carries none.
ByteSpan FindKeyBlock(const FrameInfo& frame, size_t clearLength);

/// Moves the watermark header from the body into the record, and says whether the watermark is intact.
bool TakeWatermark(FrameInfo& frame);

} // namespace Tovra::Vexil
