// Wraps a clip of 1080p H.264 and AAC in a private format, over and over.
// Usage: WritePrivate kxav|hik H264-FILE AAC-FILE TIMES OUTPUT

#include "Formats/HikPrivateSamples.h"
#include "Formats/KxavSamples.h"

#include <fstream>
#include <iostream>
#include <map>

using namespace Tovra::Vexil::Testing;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

/// One picture and the sound that goes with it.
struct Period {
    uint32_t number;
    uint32_t timeMs;
    Packet picture;
    std::vector<Bytes> sounds;
};

// Builds one frame for the picture and one for each sound; all of them carry the number and the
// time of the picture.
Bytes WrapInKxav(const Period& period)
{
    constexpr uint8_t kRate48kHz = 9;
    const auto time = static_cast<uint16_t>(period.timeMs);
    const uint8_t type = period.picture.subtype == VX_SUBTYPE_B ? kKxavB : kKxavP;
    std::vector<KxavFrame> frames{{type, 0, period.number, time, {}, period.picture.bytes}};
    if (period.picture.subtype == VX_SUBTYPE_I) {
        frames[0].type = kKxavI;
        frames[0].descriptors = {0x80, 0, kWidth / 8, kHeight / 8, 0x81, 0, kKxavCodecH264, kClipRate};
    }
    for (const Bytes& sound : period.sounds)
        frames.push_back({kKxavAudio, 0, period.number, time, {0x83, 1, VX_ENCODE_AAC, kRate48kHz}, sound});
    return BuildKxav(frames);
}

Bytes WrapInHikPrivate(const Period& period)
{
    ByteWriter group;
    // The header states the number of blocks that follow, one picture plus the sounds, so it has
    // to agree with the appends below: 2 sounds make 3. The resolution packs the height into the
    // upper 16 bits and the width into the lower: 1080 and 1920 give 0x04380780.
    group.Append(
        HikGroupHeader({.blocks = 1 + static_cast<int>(period.sounds.size()), .resolution = kHeight << 16 | kWidth}));
    // The subtype of the picture is added to the base value, so the kind of picture is part of the
    // block's type.
    group.Append(HikBlock(kHikVideoBlock + period.picture.subtype, period.picture.bytes));
    for (const Bytes& sound : period.sounds)
        group.Append(HikBlock(kHikAudioBlock, sound));
    return group;
}

} // namespace

int main(int argc, char** argv)
{
    // The same map checks the argument and picks the wrapper, so the lookup in the loop below
    // cannot fail.
    const std::map<std::string, Bytes (*)(const Period&)> formats{{"kxav", WrapInKxav}, {"hik", WrapInHikPrivate}};
    if (argc != 6 || !formats.contains(argv[1])) {
        std::cerr << "Usage: WritePrivate kxav|hik H264-FILE AAC-FILE TIMES OUTPUT\n";
        return 2;
    }
    const std::vector<Packet> pictures = VideoPackets(argv[2]);
    const std::vector<Packet> sounds = AudioPackets(argv[3]);

    std::ofstream file(argv[5], std::ios::binary);
    const size_t count = pictures.size() * std::stoul(argv[4]);
    for (uint32_t i = 0, sound = 0; i < count; ++i) {
        Period period{i, i * 1000 / kClipRate, pictures[i % pictures.size()], {}};
        // `sound` runs on across all repeats, so the sounds keep their pace against the pictures
        // where the clip starts over. After picture i, the share (i + 1) / pictures of the sounds
        // has been used.
        for (; sound * pictures.size() < (i + 1) * sounds.size(); ++sound)
            period.sounds.push_back(sounds[sound % sounds.size()].bytes);
        const Bytes bytes = formats.at(argv[1])(period);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
    }
    return file.flush() ? 0 : 1;
}
