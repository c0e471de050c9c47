#pragma once

#include "Support/Samples.h"

namespace Tovra::Vexil::Testing {

/// A-law at 8 kHz behind a header of 8 or 16 bytes.
Bytes KXOldAudio(const Bytes& payload, size_t headerSize = 8);
Bytes KxptFrame(const Bytes& payload);

struct NewKeyFrame {
    uint8_t head = 0xFD;
    size_t headerSize = 16;
    int width = kClipWidth;
    int height = kClipHeight;
    uint8_t codingKind = 0;
    uint8_t rateAndInterlace = kClipRate;
    int year = 2019;
    Bytes payload{0, 0, 0, 1, 0x65, 0x88};

    Bytes Build() const;
};

Bytes NewPredictedFrame(uint8_t head, size_t headerSize, const Bytes& payload);

/// The MPEG-4 clip with its last picture padded to fill a block, and the blocks, numbered from `firstNumber`.
std::vector<Packet> HbPictures();
std::vector<Bytes> HbBlocks(uint32_t firstNumber = 1);

} // namespace Tovra::Vexil::Testing
