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
    std::vector<Packet> packets; ///< The body of each frame, for video its sub-type, and its time and number.
    int encodeType = -1;
    int width = -1;
    int height = -1;
    int status = -1; ///< Of every frame.
    int rate = -1;   ///< Frames per second.
    int sampleRate = -1;
    int channels = -1;

    /// Frame i at `first + i * step` milliseconds.
    Track& Timed(int64_t first, int64_t step);
    /// Frame i numbered `first + i * step`.
    Track& Numbered(int first, int step = 1);
    /// Moves every pinned time by `milliseconds`.
    Track& Shifted(int64_t milliseconds);
    Track& Dated(const TimeInfo& date);
    /// Every frame of status VX_STATUS_OK.
    Track& Sound();
    Track& Rated(int framesPerSecond);
    Track& Sampled(int samplesPerSecond, int channelCount);
};

struct Content {
    Bytes bytes;
    Track video;
    Track audio;
    /// The further audio streams of a program, which `macurchannel` numbers from 1.
    std::vector<Track> moreAudio;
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
/// As a format without times gives it: every frame at 0, sound, and numbered by kind from 1.
Track Untimed(Track track);
/// Packets that pin only what is set on them, for frames whose bodies the library rewrites.
std::vector<Packet> Unseen(size_t count);
/// The packets without their bodies, for the same.
std::vector<Packet> Unseen(std::vector<Packet> packets);
/// `packets` with the bodies of `bodies`, one by one.
std::vector<Packet> WithBodies(std::vector<Packet> packets, const std::vector<Packet>& bodies);

} // namespace Tovra::Vexil::Testing

namespace Tovra::Vexil {

inline void PrintTo(const TimeInfo& date, std::ostream* out)
{
    *out << date.year << '-' << date.month << '-' << date.day << ' ' << date.hour << ':' << date.minute << ':'
         << date.second << '.' << date.millisecond;
}

} // namespace Tovra::Vexil
