// Turns the samples of the tests into inputs of the fuzz targets, in a directory for each. Usage: WriteSeeds DIRECTORY

#include "Formats/FlvSamples.h"
#include "Formats/KxavSamples.h"
#include "Formats/Mp4Samples.h"
#include "Formats/RtpSamples.h"
#include "IVS/IvsSamples.h"
#include "Input.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

using namespace Tovra::Vexil::Fuzz;
using namespace Tovra::Vexil::Testing;
namespace fs = std::filesystem;

/// Small inputs run faster, and more of their mutations hit a head.
constexpr size_t kShortSizes[] = {600, 6000};

void Write(const fs::path& path, const Bytes& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file.exceptions(std::ios::failbit | std::ios::badbit);
    file.write(reinterpret_cast<const char*>(content.data()), std::ssize(content));
}

Bytes MakeInput(const Bytes& media, const Controls& controls)
{
    return ByteWriter().Append(media).Append({reinterpret_cast<const uint8_t*>(&controls), sizeof controls});
}

/// The media whole, and only its first bytes.
void WriteSizes(const fs::path& stem, const Bytes& media, const Controls& controls)
{
    Write(stem, MakeInput(media, controls));
    for (const size_t size : kShortSizes)
        Write(stem.string() + "-" + std::to_string(size), MakeInput(Slice(media, 0, size), controls));
}

void WriteSample(const fs::path& root, const Sample& sample)
{
    Controls given{.chunkSizes = {1400, 3, 500, 47}, .streamType = static_cast<uint8_t>(sample.streamType)};
    if (sample.configure) {
        given.keyType = VX_ENCRYPT_AES;
        given.keyLength = static_cast<uint8_t>(kAesKey.size());
        std::ranges::copy(kAesKey, given.key);
    }
    const Controls detected{.logging = 1, .sliceStart = 20, .sliceLength = 200};

    const Bytes media = sample.make().bytes;
    for (const auto& [road, target] : {std::pair(kStreamRoad, "Stream"), std::pair(kFileRoad, "File")}) {
        if ((sample.roads & road) == 0)
            continue;
        WriteSizes(root / target / sample.name, media, given);
        if (sample.detected)
            Write(root / target / (sample.name + std::string("-detected")), MakeInput(media, detected));
    }
}

/// One H.264 unit behind its 32-bit length.
Bytes LengthPrefixed(uint8_t nalHeader, size_t size, unsigned seed)
{
    return ByteWriter().BE32(size + 1).U8(nalHeader).Append(RandomBytes(size, seed));
}

/// Pictures larger than a file block, key frames that get the parameter sets in front, and AAC between them.
Bytes FlvWithLargeAvcTags()
{
    const Bytes sequenceHeader{0x17, 0, 0,    0,    0,    1, 0x42, 0, 30,   0xFF, 0xE1,
                               0,    3, 0x67, 0x42, 0x11, 1, 0,    2, 0x68, 0xCE};
    std::vector<Bytes> tags{FlvTag(kFlvVideo, sequenceHeader), FlvTag(kFlvAudio, {0xAF, 0, 0x12, 0x10})};
    for (unsigned i = 0; i < 6; ++i) {
        const bool key = i % 3 == 0;
        const Bytes units = LengthPrefixed(key ? 0x65 : 0x41, 5000 + i * 4000, i);
        tags.push_back(FlvTag(kFlvVideo, ByteWriter().U8(key ? 0x17 : 0x27).U8(1).BE24(0).Append(units), i * 40));
        tags.push_back(FlvTag(kFlvAudio, Concat({{0xAF, 1}, RandomBytes(200, i)}), i * 40 + 20));
    }
    return FlvFile(tags);
}

/// Samples larger than a file block, which get start codes, parameter sets and ADTS headers in front of them.
Bytes Mp4WithLargeSamples()
{
    const Bytes avcC = Mp4Box("avcC", {{1, 66, 0, 30, 0xFF, 0xE1, 0, 2, 0x67, 1, 1, 0, 2, 0x68, 2}});
    Mp4Track video{"vide", Mp4VideoStsd("avc1", avcC), {}};
    for (unsigned i = 0; i < 5; ++i)
        video.samples.push_back(LengthPrefixed(i % 2 == 0 ? 0x65 : 0x41, 3000 + i * 7000, i));
    Mp4Track audio{"soun", Mp4AudioStsd("mp4a", Mp4Esds(0x40, {0x12, 0x10})), {}};
    for (unsigned i = 0; i < 8; ++i)
        audio.samples.push_back(RandomBytes(300 + i, i));
    return Mp4Movie{{video, audio}}.File();
}

void WriteBuilt(const fs::path& root, const std::string& name, int streamType, Roads roads, const Bytes& media)
{
    const Controls given{.chunkSizes = {1400, 3, 500, 47}, .streamType = static_cast<uint8_t>(streamType)};
    for (const auto& [road, target] : {std::pair(kStreamRoad, "Stream"), std::pair(kFileRoad, "File")}) {
        if ((roads & road) != 0)
            WriteSizes(root / target / name, media, given);
    }
}

void WriteRtpSample(const fs::path& root, const RtpSample& sample)
{
    ByteWriter framed;
    for (const Bytes& packet : sample.packets)
        framed.BE16(packet.size()).Append(packet);
    WriteSizes(root / "Stream" / ("Rtp" + sample.name), framed, {.rtp = sample.settings, .streamType = VX_STREAM_RTP});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "Usage: WriteSeeds DIRECTORY\n";
        return 2;
    }
    const fs::path root = argv[1];
    for (const Sample& sample : AllSamples())
        WriteSample(root, sample);
    WriteBuilt(root, "FlvLargeAvcTags", VX_STREAM_FLV, kBothRoads, FlvWithLargeAvcTags());
    WriteBuilt(root, "Mp4LargeSamples", VX_STREAM_MP4, kFileRoad, Mp4WithLargeSamples());
    for (const RtpSample& sample : RtpSamples())
        WriteRtpSample(root, sample);
    for (const Ivs::Sample& sample : Ivs::Samples())
        Write(root / "Ivs" / sample.name, ByteWriter().Append(sample.block).U8(sample.parseType));
}
