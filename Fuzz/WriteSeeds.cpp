// Turns the samples of the tests into inputs of the fuzz targets, in a directory for each. Usage: WriteSeeds DIRECTORY

#include "Formats/KxavSamples.h"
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
    for (const RtpSample& sample : RtpSamples())
        WriteRtpSample(root, sample);
    for (const Ivs::Sample& sample : Ivs::Samples())
        Write(root / "Ivs" / sample.name, ByteWriter().Append(sample.block).U8(sample.parseType));
}
