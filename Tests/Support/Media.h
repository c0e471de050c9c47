#pragma once

// Real encoder output for the tests, made by ffmpeg and GStreamer and kept under build/media. A tool that is missing
// or fails makes these throw, which fails the test.

#include "Records/FrameInfo.h"
#include "Support/ByteWriter.h"

#include <optional>
#include <string>

namespace Tovra::Vexil::Testing {

constexpr int kClipWidth = 176;
constexpr int kClipHeight = 144;
constexpr int kClipRate = 25;
constexpr int kClipFrameMs = 1000 / kClipRate;
constexpr int kClipFrames = 20;

/// ffmpeg's input options for kClipFrames pictures, and for a mono 8 kHz tone of the same length.
extern const std::string kVideoInput;
extern const std::string kAudioInput;

Bytes ReadFile(const std::string& path);

/// The path of the file that a shell command writes to $OUT, a name that ends in `extension`. It is run only once.
std::string MakeFile(const std::string& command, const std::string& extension);
/// The path of the file that `ffmpeg <options> <file>.<extension>` writes.
std::string Ffmpeg(const std::string& options, const std::string& extension);

/// A file that exists as long as the object.
class TempFile {
public:
    explicit TempFile(const Bytes& content, const std::string& extension = "bin");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

/// One frame of a public format as ffprobe lists it, or of a private format as its builder writes it. What is negative
/// or empty is not compared.
struct Packet {
    Bytes bytes;
    int subtype = 0;        ///< For video VX_SUBTYPE_I, _P or _B.
    int64_t timestamp = -1; ///< Milliseconds.
    int sequence = -1;
    std::optional<TimeInfo> date;
};

/// Which of the times that ffprobe lists a container gives its frames, if any.
enum class Clock { kNone, kPresentation, kDecoding };

/// The packets of the first video stream, or of an audio stream, of a file, in file order, with the times of `clock`
/// in whole milliseconds, rounded down.
std::vector<Packet> VideoPackets(const std::string& path, Clock clock = Clock::kNone);
std::vector<Packet> AudioPackets(const std::string& path, Clock clock = Clock::kNone, int stream = 0);

/// One checksum for each picture or audio frame that ffmpeg decodes from a public format.
std::vector<std::string> DecodedChecksums(const std::string& path, const std::string& options = "");
/// The same for an elementary stream; `format` is ffmpeg's name for it ("h264", "hevc", "m4v", "aac").
std::vector<std::string> DecodedChecksums(const Bytes& stream, const std::string& format);

// Clips of kClipFrames pictures with an I frame, and its parameter sets, every ten. None has B frames.
std::vector<Packet> H264Clip();
std::vector<Packet> H265Clip();
std::vector<Packet> Mpeg4Clip();
std::vector<Packet> Mpeg2Clip();
std::vector<Packet> JpegClip();
/// ADTS frames, mono at 8 kHz.
std::vector<Packet> AacClip();
/// kClipFrames pieces of 40 ms of A-law at 8 kHz.
std::vector<Packet> G711Clip();

Bytes Concat(const std::vector<Packet>& packets);

} // namespace Tovra::Vexil::Testing
