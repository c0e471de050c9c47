#pragma once

#include <cstdint>

namespace Tovra::Vexil {

/// Tells raw video codecs apart by the start codes seen so far. It keeps tallies, not the codes.
class CStartCodeStatistics {
public:
    /// The byte after a 00 00 01.
    void AddStartCode(uint8_t code);
    /// Three zero bytes that do not lead into a start code.
    void AddStrayZeros() { ++m_mpeg4.other; }
    /// The raw stream type that the tallies fit, or kStreamUnknown.
    int Classify();

private:
    struct Mpeg4Tally {
        int64_t planes = 0, visualObjects = 0, objects = 0, layers = 0, foreign = 0, other = 0;
        void Add(uint8_t code);
        bool Holds() const;
    };

    struct Mpeg2Tally {
        int64_t sequences = 0, pictures = 0, planes = 0, goodSlices = 0, badSlices = 0, nextRowSlices = 0;
        uint8_t previous = 0;
        void Add(uint8_t code);
        bool Holds() const;
    };

    /// H.264 and SVAC: a sequence parameter set directly followed by a picture parameter set, and some slices.
    struct ParameterPairTally {
        int64_t units = 0;
        int previousType = 0;
        bool pairSeen = false;
        void Add(int type, bool isSlice);
        bool Holds() const;
    };

    struct H265Tally {
        int64_t slices = 0;
        unsigned parameterSets = 0; ///< A bit for each kind.
        void Add(int type);
        bool Holds() const;
    };

    Mpeg4Tally m_mpeg4;
    Mpeg2Tally m_mpeg2;
    ParameterPairTally m_h264;
    H265Tally m_h265;
    ParameterPairTally m_svac;
};

} // namespace Tovra::Vexil
