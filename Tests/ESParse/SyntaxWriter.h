/*
 * Writes video headers bit by bit for the parser tests. Writer collects bits, and its output
 * methods add a stop bit and, where needed, a start code and emulation bytes. The structs describe
 * one header each: a test changes the fields it cares about, and Unit() writes them in the order
 * of the syntax, leaving out parts that their flags switch off. A slice must agree with its
 * sequence, which nothing here checks.
 */
#pragma once

#include "Records/FrameInfo.h"
#include "Support/ByteWriter.h"

#include <bit>
#include <initializer_list>
#include <vector>

namespace Tovra::Vexil::Syntax {

using Testing::Bytes;
using Testing::Concat;

/// Writes the syntax elements of a video header.
class Writer {
public:
    // Writes the highest bit first, so U(4, 5) gives 0101. A count of 0 writes nothing, which lets
    // callers pass a condition as the count. Places from 64 up are written as 0, because shifting
    // a 64-bit value that far is undefined.
    Writer& U(int count, uint64_t value)
    {
        while (count-- > 0)
            m_bits.push_back(count < 64 && (value >> count & 1) != 0);
        return *this;
    }
    Writer& Flag(bool value) { return U(1, value); }
    // An Exp-Golomb code is value + 1 behind one zero fewer than it has bits: for 3, the 4 is 100
    // and the code 00100.
    Writer& UE(uint64_t value) { return U(2 * static_cast<int>(std::bit_width(value + 1)) - 1, value + 1); }
    Writer& SE(int value) { return UE(value > 0 ? 2 * value - 1 : -2 * value); }

    /// The bits and a stop bit, padded with zeros.
    Bytes Plain() const
    {
        // There is room for the stop bit even when the bits fill whole bytes; the last byte is
        // then 0x80. Thus the output is never empty and never ends in a zero byte.
        Bytes bytes(m_bits.size() / 8 + 1);
        for (size_t i = 0; i <= m_bits.size(); ++i)
            bytes[i / 8] |= (i == m_bits.size() || m_bits[i]) << (7 - i % 8);
        return bytes;
    }

    /// An MPEG header behind its start code.
    Bytes Header(uint8_t code) const
    {
        Bytes unit = Plain();
        unit.insert(unit.begin(), {0, 0, 1, code});
        return unit;
    }

    /// A NAL unit behind a four-byte start code, with emulation bytes.
    Bytes Nal(std::initializer_list<uint8_t> header) const
    {
        Bytes unit{0, 0, 0, 1};
        for (const uint8_t byte : header)
            unit.push_back(byte);
        int zeros = 0;
        for (const uint8_t byte : Plain()) {
            // After two zeros a byte up to 3 could pass for a start code, so 0 0 1 becomes 0 0 3
            // 1. The inserted 3 breaks the run, and counting starts again with the byte itself.
            if (zeros == 2 && byte <= 3) {
                unit.push_back(3);
                zeros = 0;
            }
            unit.push_back(byte);
            zeros = byte == 0 ? zeros + 1 : 0;
        }
        return unit;
    }

private:
    std::vector<bool> m_bits;
};

/// Stands in for coded picture data.
constexpr uint64_t kSliceData = 0xA5A5A5A5A5A5A5A5;

// A frame gives 0, a top field 10 and a bottom field 11. Callers must leave out kPictureUnknown,
// which would be written as a top field.
inline Writer& FieldFlags(Writer& bits, int picstruct)
{
    bits.Flag(picstruct != kPictureFrame);
    return picstruct != kPictureFrame ? bits.Flag(picstruct == kPictureBottomField) : bits;
}

struct H264Sps {
    uint32_t id = 0;
    uint32_t chromaFormat = 1;
    uint32_t lumaDepth = 8;
    uint32_t chromaDepth = 8;
    bool scalingLists = false;
    uint32_t log2MaxFrameNumMinus4 = 0;
    uint32_t pocType = 2;
    uint32_t pocValue = 3; ///< log2_max_pic_order_cnt_lsb_minus4, or the length of the cycle.
    uint32_t widthInMbs = 120;
    uint32_t heightInMapUnits = 68;
    bool interlaced = false;
    uint32_t cropBottom = 0;
    uint32_t unitsInTick = 0; ///< 0 leaves the VUI out.
    uint32_t timeScale = 0;

    Bytes Unit() const
    {
        Writer bits;
        bits.U(8, 100).U(16, 40).UE(id).UE(chromaFormat).U(chromaFormat == 3, 0);
        bits.UE(lumaDepth - 8).UE(chromaDepth - 8).Flag(false).Flag(scalingLists);
        // The lists after the first swing between 108 and 8, starting from 8, so no scale becomes
        // 0 and they run to their full 16 or 64 entries.
        for (int list = 0; scalingLists && list < 8; ++list) {
            bits.Flag(true);
            // The first list ends early, with a scale of 0.
            for (int i = 0; i < (list == 0 ? 1 : list < 6 ? 16 : 64); ++i)
                bits.SE(list == 0 ? -8 : i % 2 == 0 ? 100 : -100);
        }
        bits.UE(log2MaxFrameNumMinus4).UE(pocType);
        if (pocType == 0)
            bits.UE(pocValue);
        if (pocType == 1) {
            bits.Flag(false).SE(-3).SE(2).UE(pocValue);
            for (uint32_t i = 0; i < pocValue; ++i)
                bits.SE(5);
        }
        bits.UE(1).Flag(false).UE(widthInMbs - 1).UE(heightInMapUnits - 1);
        // An interlaced sequence has one more flag here, and its map units are 32 lines high
        // instead of 16. With the default 68 units, progressive 4:2:0 video has 1088 lines, and a
        // cropBottom of 4 takes off 4 * 2 to leave 1080.
        bits.Flag(!interlaced).U(interlaced, 0).Flag(true).Flag(cropBottom != 0);
        if (cropBottom != 0)
            bits.UE(0).UE(0).UE(0).UE(cropBottom);
        bits.Flag(unitsInTick != 0);
        if (unitsInTick != 0) {
            // Every optional part before the timing is present, so a parser has to step over each
            // one at its right length to find the rate.
            bits.Flag(true).U(8, 255).U(32, 0x00040003).U(2, 2).U(6, 0x35).U(24, 0x010101).Flag(true).UE(1).UE(2);
            bits.Flag(true).U(32, unitsInTick).U(32, timeScale).Flag(true);
        }
        return bits.Nal({0x67});
    }
};

struct H264Slice {
    uint32_t sliceType = 0;
    uint32_t frameNum = 0;
    int picstruct = kPictureUnknown; ///< Left unknown in a progressive sequence.
    uint32_t firstMb = 0;
    bool idr = false;

    Bytes Unit() const
    {
        Writer bits;
        // The frame number takes 4 bits, which fits only a sequence whose log2MaxFrameNumMinus4 is
        // 0.
        bits.UE(firstMb).UE(sliceType).UE(0).U(4, frameNum);
        if (picstruct != kPictureUnknown)
            FieldFlags(bits, picstruct);
        return bits.U(64, kSliceData).Nal({idr ? uint8_t{0x65} : uint8_t{0x41}});
    }
};

struct SvacSequence {
    uint32_t widthInMbs = 120;
    uint32_t heightInMbs = 68;
    bool progressive = true;
    bool doubled = false;
    uint32_t unitsInTick = 1;
    uint32_t timeScale = 30;
    bool twoByteHeader = false;

    Bytes Unit() const
    {
        Writer bits;
        // With twoByteHeader the body begins with eight more bits; otherwise the count of 0 leaves
        // them out.
        bits.U(twoByteHeader ? 8 : 0, 0x55).U(16, 0x1140).UE(0).U(2, 1).UE(0).UE(0);
        bits.UE(widthInMbs - 1).UE(heightInMbs - 1).Flag(progressive).Flag(false).Flag(doubled);
        bits.U(2, 3).U(32, unitsInTick).U(32, timeScale).Flag(true);
        return bits.Nal({twoByteHeader ? uint8_t{0x5D} : uint8_t{0x5C}});
    }
};

struct SvacSlice {
    int type = kSubtypeP;
    int picstruct = kPictureUnknown; ///< Left unknown in a progressive sequence.
    uint32_t address = 0;

    Bytes Unit() const
    {
        const bool key = type == kSubtypeI;
        Writer bits;
        bits.UE(0).U(8, 0x5A);
        if (key)
            bits.UE(6);
        if (picstruct != kPictureUnknown)
            FieldFlags(bits, picstruct);
        bits.UE(address).UE(key ? 2 : type == kSubtypeB ? 1 : 0).U(64, kSliceData);
        return bits.Nal({key ? uint8_t{0x48} : uint8_t{0x44}});
    }
};

struct Mpeg4Vol {
    uint32_t shape = 0;
    uint32_t resolution = 30;
    uint32_t increment = 1; ///< 0 for a rate that is not fixed.
    uint32_t width = 352;

    Bytes Unit() const
    {
        Writer bits;
        bits.Flag(false).U(8, 1).Flag(true).U(4, 1).U(3, 1).U(4, 15).U(16, 0x0403);
        bits.Flag(true).U(3, 3).Flag(true).U(15, 0x1555).U(64, kSliceData);
        bits.U(2, shape).Flag(true).U(16, resolution).Flag(true).Flag(increment != 0);
        // The increment has as many bits as resolution - 1: 5 for 30 and 15 for 25000. A
        // resolution of 0 therefore goes only with an increment of 0.
        if (increment != 0)
            bits.U(static_cast<int>(std::bit_width(resolution - 1)), increment);
        return bits.Flag(true).U(13, width).Flag(true).U(13, 288).Header(0x20);
    }
};

} // namespace Tovra::Vexil::Syntax
