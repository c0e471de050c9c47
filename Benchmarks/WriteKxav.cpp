// Wraps a clip of 1080p H.264 and AAC in KXAV frames, over and over. Usage: WriteKxav H264-FILE AAC-FILE TIMES OUTPUT

#include "Formats/KxavSamples.h"

#include <fstream>
#include <iostream>

using namespace Tovra::Vexil::Testing;

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "Usage: WriteKxav H264-FILE AAC-FILE TIMES OUTPUT\n";
        return 2;
    }
    constexpr uint8_t kRate48kHz = 9;
    // The sizes are stored in units of 8 pixels, so that each fits a byte: 1920 / 8 = 240 and 1080
    // / 8 = 135.
    const Bytes pictureDescriptors{0x80, 0, 1920 / 8, 1080 / 8, 0x81, 0, kKxavCodecH264, kClipRate};
    const Bytes audioDescriptor{0x83, 1, VX_ENCODE_AAC, kRate48kHz};
    const std::vector<Packet> pictures = VideoPackets(argv[1]);
    const std::vector<Packet> sounds = AudioPackets(argv[2]);

    std::ofstream file(argv[4], std::ios::binary);
    const auto write = [&file](const KxavFrame& frame) {
        const Bytes bytes = frame.Build();
        file.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
    };
    const size_t count = pictures.size() * std::stoul(argv[3]);
    for (uint32_t i = 0, sound = 0; i < count; ++i) {
        const Packet& picture = pictures[i % pictures.size()];
        const bool key = picture.subtype == VX_SUBTYPE_I;
        // The field has 16 bits, so the time starts again from 0 after 65535 ms.
        const auto timestamp = static_cast<uint16_t>(i * 1000 / kClipRate);
        write({key ? kKxavI : kKxavP, 0, i, timestamp, key ? pictureDescriptors : Bytes(), picture.bytes});
        // Spreads the sounds evenly over the pictures, without fractions. With 2 pictures and 3
        // sounds, the first picture is followed by sounds 0 and 1 (0 and 2 are below 3) and the
        // second by sound 2 (4 is below 6).
        for (; sound * pictures.size() < (i + 1) * sounds.size(); ++sound)
            write({kKxavAudio, 0, sound, timestamp, audioDescriptor, sounds[sound % sounds.size()].bytes});
    }
    // A stream keeps its failed state, so this also reports a failed open or an earlier failed
    // write.
    return file.flush() ? 0 : 1;
}
