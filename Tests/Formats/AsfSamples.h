#pragma once

// Builders for ASF files, and for IFV files, which are made of objects in the same manner.

#include "Support/Samples.h"

namespace Tovra::Vexil::Testing::Asf {

constexpr int kVideoStream = 1;
constexpr int kAudioStream = 2;
constexpr size_t kPacketSize = 500;

struct Payload {
    int stream;
    uint32_t object;
    Bytes data;
    uint32_t time = 0;
    bool key = false;
    uint32_t offset = 0;
    uint32_t objectSize = 0;
    int replicatedLength = 8;
    uint8_t timeDelta = 0; ///< The replicated data of a compressed payload.
};

/// A compressed payload: each of `objects` (under 256 bytes) is a whole media object, `delta` ms after the one before.
Payload Compressed(int stream, uint32_t object, const std::vector<Bytes>& objects, uint32_t time, uint8_t delta);

Bytes VideoStream(std::string_view compression, const Bytes& codecData = {});
/// `format` is that of WaveFormatBytes.
Bytes AudioStream(const Bytes& format, const Bytes& codecData = {}, int number = kAudioStream);
Bytes SinglePacket(const Payload& payload);
/// Without error correction data.
Bytes MultiplePacket(const std::vector<Payload>& payloads);
/// The pictures as media objects 40 ms apart, each in as many packets as it takes.
Bytes VideoObjects(const std::vector<Packet>& pictures);
Bytes File(const std::vector<Bytes>& streams, const std::vector<Bytes>& packets, size_t packetSize = kPacketSize);

/// The header objects take kIfvHeaderSize bytes; an index object with its pictures follows for every ten. The data end
/// is the end of the file.
Bytes IfvFile(std::string_view codec, const std::vector<Packet>& pictures);
constexpr size_t kIfvHeaderSize = 200;

} // namespace Tovra::Vexil::Testing::Asf
