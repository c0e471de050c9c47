#pragma once

// The table of well-formed samples. Each goes through the checks of Tests/Formats/SampleTest.cpp (chunking, flush,
// reads by index, clear, truncation, damage) and seeds the fuzzers.

#include "Support/Media.h"
#include "Support/Roads.h"

#include <ostream>

namespace Tovra::Vexil::Testing {

enum Roads { kStreamRoad = 1, kFileRoad = 2, kBothRoads = 3 };

/// What the video or the audio of a sample has to come out as. What is left empty or negative is not compared.
struct Track {
    std::vector<Packet> packets; ///< The body of each frame, and for video its sub-type.
    int encodeType = -1;
    int width = -1;
    int height = -1;
};

struct Content {
    Bytes bytes;
    Track video;
    Track audio;
};

struct Sample {
    const char* name; ///< Letters, digits and underscores.
    int streamType;
    Roads roads;
    Content (*make)();
    bool detected = true;
    /// For a new handle of either road.
    void (*configure)(VX_HANDLE) = nullptr;
    /// Further checks on the frames of each road.
    void (*check)(const Frames&) = nullptr;
};

/// `const SampleRows kRows{{...}, {...}};` at namespace scope adds rows to the table.
struct SampleRows {
    SampleRows(std::initializer_list<Sample> rows);
};

const std::vector<Sample>& AllSamples();
std::vector<Sample> SamplesOf(Roads road);

inline void PrintTo(const Sample& sample, std::ostream* out)
{
    *out << sample.name;
}

/// The track of one of the clips of Media.h.
Track ClipTrack(std::vector<Packet> packets, int encodeType);

} // namespace Tovra::Vexil::Testing
