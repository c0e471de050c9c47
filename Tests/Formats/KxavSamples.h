#pragma once

#include "Support/Samples.h"

namespace Tovra::Vexil::Testing {

constexpr uint8_t kKxavAudio = 0xF0;
constexpr uint8_t kKxavData = 0xF1;
constexpr uint8_t kKxavJpeg = 0xFB;
constexpr uint8_t kKxavP = 0xFC;
constexpr uint8_t kKxavI = 0xFD;
constexpr uint8_t kKxavB = 0xFE;

constexpr uint8_t kKxavCodecMpeg4 = 1;
constexpr uint8_t kKxavCodecJpeg = 5;
constexpr uint8_t kKxavCodecH264 = 8;
constexpr uint8_t kKxavCodecH265 = 12;

/// 2019-02-05 05:43:11.
constexpr uint32_t kKxavDate = 0x4C8A5ACB;
constexpr TimeInfo kKxavTime{2019, 2, 5, 5, 43, 11, 0};

struct KxavFrame {
    uint8_t type = kKxavI;
    uint8_t variant = 0;
    uint32_t sequence = 0;
    uint16_t timestamp = 0;
    Bytes descriptors;
    Bytes payload;
    bool zlav = false;

    Bytes Build() const;
    /// Encrypts with AES-ECB under kAesKey: the whole payload (descriptor 0x89), or a range of it (0x95).
    KxavFrame& EncryptWhole();
    KxavFrame& EncryptRange(size_t offset, size_t length);
    /// Encrypts with AES-256-OFB from `offset` on, under the key of a 49-byte key record.
    KxavFrame& Encrypt256(const Bytes& keyRecord, size_t offset = 0);
};

/// Sets the check byte of the head at the start of `frame`.
void SealKxavHead(Bytes& frame);
Bytes BuildKxav(const std::vector<KxavFrame>& frames);

/// The pictures of a clip, each followed by a piece of G711Clip if `withAudio`.
std::vector<KxavFrame> KxavClip(const std::vector<Packet>& pictures, uint8_t codecByte, bool withAudio = true);

extern const Bytes kAesKey;
Bytes KeyRecord(unsigned number);
/// The data frame that brings a key into the stream.
KxavFrame KeyBlockFrame(const Bytes& key);
/// Sets a key on a handle of either road.
void SetKey(VX_HANDLE handle, unsigned keyType, const Bytes& key);

/// One of each descriptor that says something about a picture.
Bytes EveryPictureDescriptor();
Bytes Watermark(std::string_view tag, const Bytes& data);

} // namespace Tovra::Vexil::Testing
