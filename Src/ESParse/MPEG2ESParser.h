#pragma once

#include "ESParse/ESParser.h"

namespace Tovra::Vexil {

namespace MPEG2 {

// The byte behind 00 00 01, ISO/IEC 13818-2 table 6-1.
constexpr uint8_t kPicture = 0x00;
constexpr uint8_t kFirstSlice = 0x01;
constexpr uint8_t kLastSlice = 0xAF;
constexpr uint8_t kUserData = 0xB2;
constexpr uint8_t kSequenceHeader = 0xB3;
constexpr uint8_t kExtension = 0xB5;
constexpr uint8_t kSequenceEnd = 0xB7;
constexpr uint8_t kGroupOfPictures = 0xB8;

} // namespace MPEG2

/// Reads the headers of MPEG-2 video, and gives every picture the size and rate of the last good sequence header.
class CMPEG2ESParser final : public CESParser {
public:
    // What Parse gives instead of 0.
    static constexpr int kNoSlice = -1;
    static constexpr int kBadSize = -1;
    static constexpr int kBadAspectRatio = -2;
    static constexpr int kBadFrameRate = -3;
    static constexpr int kMisplacedExtension = -4;

    int Parse(ByteSpan data, FrameInfo& frame) override;
    int GetFrameType(ByteSpan data) override;
    int GetEncodeType() const override { return kEncodeMPEG2; }
    bool HasPicture(ByteSpan data) override;
    bool IsFrameStart(ByteSpan) override { return true; }

    /// Writes the size and rate of the last good sequence header.
    void DescribeSequence(FrameInfo& frame) const;
    /// The structures of all pictures in the data, ORed: two fields make a frame. Parse sees only the first.
    static int GetPicStruct(ByteSpan data);

private:
    int ReadSequenceHeader(ByteSpan payload);
    int ReadExtension(ByteSpan payload, int previousCode, FrameInfo& frame);

    int m_width = 0;
    int m_height = 0;
    int m_rate = 0;
};

} // namespace Tovra::Vexil
