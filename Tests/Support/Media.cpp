/*
 * Runs ffmpeg and ffprobe through the shell and turns what they write into packets, checksums and
 * kept files. MakeFile runs a command and keeps its output under a hash of the command text; the
 * clips, the probing and the decoding all go through it, so a repeated command reads the kept
 * file. A path that appears in a command must therefore keep its content, or the kept answer no
 * longer fits.
 */
#include "Support/Media.h"

#include "Vexil.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace Tovra::Vexil::Testing {
namespace {

namespace fs = std::filesystem;

// The process id separates test processes and the atomic counter separates calls within one, so
// process 42 gets tmp-42-1, then tmp-42-2. The directory is created here, before the first write
// into it.
std::string UniquePath(const std::string& extension)
{
    static std::atomic<int> count;
    fs::create_directories(VEXIL_MEDIA_DIR);
    return VEXIL_MEDIA_DIR "/tmp-" + std::to_string(getpid()) + "-" + std::to_string(++count) + "." + extension;
}

// The path itself must not contain a single quote, as none is escaped.
std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

std::vector<std::string> OutputLines(const std::string& command)
{
    // Sending standard output to $OUT makes the tool's answer a kept file like any other, so
    // asking again does not run the tool.
    std::ifstream output(MakeFile(command + " > \"$OUT\"", "txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(output, line);)
        lines.push_back(line);
    return lines;
}

void WriteFile(const std::string& path, const Bytes& content)
{
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before the caller renames it or passes its path on.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(content.data()), std::ssize(content));
}

/// A lasting file named after its content, so that what the tools say about it can be kept too.
std::string FileOfContent(const Bytes& content)
{
    const std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
    std::string path = VEXIL_MEDIA_DIR "/content-" + std::to_string(std::hash<std::string_view>()(text));
    if (!fs::exists(path)) {
        // Writing under a scratch name and renaming keeps other processes from reading a
        // half-written file. If two of them race, the later rename replaces the file with the same
        // content.
        const std::string scratch = UniquePath("bin");
        WriteFile(scratch, content);
        fs::rename(scratch, path);
    }
    return path;
}

/// ffprobe's time in seconds, with six decimals, as whole milliseconds rounded down; -1 for "N/A".
int64_t Milliseconds(const std::string& seconds)
{
    if (seconds == "N/A")
        return -1;
    std::string digits = seconds;
    std::erase(digits, '.');
    // With six decimals, dropping the point leaves microseconds: "0.041708" becomes 41708, and so
    // 41 ms.
    const int64_t microseconds = std::stoll(digits);
    // Integer division cuts towards zero, so negative times need the extra 999 to round down:
    // -1500 gives -(2499 / 1000) = -2.
    return microseconds >= 0 ? microseconds / 1000 : -((999 - microseconds) / 1000);
}

/// Packets with their positions in the file, from ffprobe's hex dumps.
std::vector<std::pair<std::string, Packet>> ProbePackets(const std::string& path, const std::string& stream,
                                                         Clock clock)
{
    // A dump line has eight offset digits, a colon and a space, then 16 bytes as hex in pairs,
    // each pair followed by a space: 16 * 2 + 8 = 40 characters. Cutting there keeps the text
    // column out of the hex.
    constexpr size_t kDumpStart = 10;
    constexpr size_t kDumpWidth = 40;

    const std::string time = clock == Clock::kDecoding ? "dts_time=" : "pts_time=";
    std::vector<std::pair<std::string, Packet>> packets;
    for (const std::string& line :
         OutputLines("ffprobe -v error -select_streams " + stream +
                     " -show_data -show_entries packet=pts_time,dts_time,pos,flags,data " + Quoted(path))) {
        if (line == "[PACKET]") {
            // Opens the entry that the following lines fill through packets.back().
            packets.emplace_back();
        } else if (clock != Clock::kNone && line.starts_with(time)) {
            packets.back().second.timestamp = Milliseconds(line.substr(time.size()));
        } else if (line.starts_with("pos=")) {
            packets.back().first = line.substr(4);
        } else if (line.starts_with("flags=")) {
            // The first flag is K for a key frame. Anything else counts as P until VideoPackets
            // refines it with the decoder's picture types.
            packets.back().second.subtype = line[6] == 'K' ? VX_SUBTYPE_I : VX_SUBTYPE_P;
        } else if (line.size() > kDumpStart && line[kDumpStart - 2] == ':') {
            std::string hex = line.substr(kDumpStart, kDumpWidth);
            std::erase(hex, ' ');
            for (size_t i = 0; i < hex.size(); i += 2)
                packets.back().second.bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
    }
    return packets;
}

std::vector<std::string> Decode(const std::string& input)
{
    std::vector<std::string> checksums;
    for (const std::string& line :
         OutputLines("ffmpeg -v error -nostdin " + input + " -vsync passthrough -f framemd5 -")) {
        // Header lines of framemd5 start with '#'; in the others the checksum is the last field,
        // after the last space.
        if (!line.starts_with('#'))
            checksums.push_back(line.substr(line.rfind(' ') + 1));
    }
    return checksums;
}

std::vector<Packet> Clip(const std::string& encoder, const std::string& format)
{
    return VideoPackets(Ffmpeg(kVideoInput + " -g 10 -bf 0 -c:v " + encoder + " -f " + format, format));
}

} // namespace

// 0.8 s at 25 pictures a second gives the 20 of kClipFrames. Size, rate and duration have to
// change together with the constants in Media.h.
const std::string kVideoInput = " -f lavfi -i testsrc2=size=176x144:rate=25:duration=0.8,format=yuv420p ";
const std::string kAudioInput = " -f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.8 ";

Bytes ReadFile(const std::string& path)
{
    Bytes content(fs::file_size(path));
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(content.data()), std::ssize(content));
    return content;
}

std::string MakeFile(const std::string& command, const std::string& extension)
{
    std::string path = VEXIL_MEDIA_DIR "/" + std::to_string(std::hash<std::string>()(command)) + "." + extension;
    if (fs::exists(path))
        return path;

    // Tests run side by side: the first to finish gives the file its name, and it never changes after that.
    const std::string scratch = UniquePath(extension);
    // OUT is set in the same shell that runs the command, so "$OUT" in the command text expands to
    // the scratch path.
    const bool made = std::system(("OUT=" + Quoted(scratch) + "; " + command).c_str()) == 0;
    std::error_code alreadyThere;
    // Unlike a rename, a hard link fails when the name is taken, so a file that others may already
    // be reading is not replaced. The loser of the race drops its scratch file and returns the
    // winner's.
    if (made)
        fs::create_hard_link(scratch, path, alreadyThere);
    fs::remove(scratch);
    // What counts is that the file exists: a failed command throws unless another process has made
    // the file meanwhile.
    if (!fs::exists(path))
        throw std::runtime_error("failed: " + command);
    return path;
}

std::string Ffmpeg(const std::string& options, const std::string& extension)
{
    return MakeFile("ffmpeg -v error -nostdin " + options + " -threads 1 \"$OUT\"", extension);
}

TempFile::TempFile(const Bytes& content, const std::string& extension) : m_path(UniquePath(extension))
{
    WriteFile(m_path, content);
}

TempFile::~TempFile()
{
    std::error_code ignored;
    // The error_code overload reports a failure without throwing, as an exception leaving a
    // destructor would end the process.
    fs::remove(m_path, ignored);
}

std::vector<Packet> VideoPackets(const std::string& path, Clock clock)
{
    // Only the decoder knows B frames; it names the packet of each picture by its position.
    std::map<std::string, char> pictureTypes;
    // Kept across lines, since the position of a frame is listed before its picture type.
    std::string position;
    for (const std::string& line :
         OutputLines("ffprobe -v error -select_streams v:0 -show_entries frame=pkt_pos,pict_type " + Quoted(path))) {
        if (line.starts_with("pkt_pos="))
            position = line.substr(8);
        else if (line.starts_with("pict_type=") && position != "N/A")
            pictureTypes[position] = line.back();
    }

    std::vector<Packet> packets;
    for (auto& [packetPosition, packet] : ProbePackets(path, "v:0", clock)) {
        // operator[] yields '\0' for a position without a decoded picture, and the sub-type from
        // the key flag then stays.
        if (const char type = pictureTypes[packetPosition])
            packet.subtype = type == 'I' ? VX_SUBTYPE_I : type == 'B' ? VX_SUBTYPE_B : VX_SUBTYPE_P;
        packets.push_back(std::move(packet));
    }
    return packets;
}

std::vector<Packet> AudioPackets(const std::string& path, Clock clock, int stream)
{
    std::vector<Packet> packets;
    for (auto& [position, packet] : ProbePackets(path, "a:" + std::to_string(stream), clock))
        packets.push_back({.bytes = std::move(packet.bytes), .timestamp = packet.timestamp});
    return packets;
}

std::vector<std::string> DecodedChecksums(const std::string& path, const std::string& options)
{
    // The path goes into the command whose hash names the kept result. A copy named by content
    // prevents old checksums from coming back when a path is reused for other bytes.
    return Decode("-i " + Quoted(FileOfContent(ReadFile(path))) + " " + options);
}

std::vector<std::string> DecodedChecksums(const Bytes& stream, const std::string& format)
{
    return Decode("-f " + format + " -i " + Quoted(FileOfContent(stream)));
}

std::vector<Packet> H264Clip()
{
    return Clip("libx264 -sc_threshold 0", "h264");
}

std::vector<Packet> H265Clip()
{
    return Clip("libx265 -x265-params log-level=none:repeat-headers=1:scenecut=0:open-gop=0:bframes=0:info=0", "hevc");
}

std::vector<Packet> Mpeg4Clip()
{
    return Clip("mpeg4 -q:v 12", "m4v");
}

std::vector<Packet> Mpeg2Clip()
{
    return Clip("mpeg2video -q:v 12", "mpeg2video");
}

std::vector<Packet> JpegClip()
{
    return Clip("mjpeg -q:v 24", "mjpeg");
}

std::vector<Packet> AacClip()
{
    return AudioPackets(Ffmpeg(kAudioInput + "-c:a aac -b:a 16k", "aac"));
}

std::vector<Packet> G711Clip()
{
    // A-law takes one byte a sample, so 8000 samples a second make 320 bytes last 40 ms, and the
    // 6400 bytes of 0.8 s give 20 pieces.
    constexpr size_t kPieceSize = 320;
    const Bytes samples = ReadFile(Ffmpeg(kAudioInput + "-f alaw", "al"));
    std::vector<Packet> packets;
    for (size_t pos = 0; pos < samples.size(); pos += kPieceSize)
        packets.push_back({Slice(samples, pos, kPieceSize)});
    return packets;
}

Bytes Concat(const std::vector<Packet>& packets)
{
    ByteWriter all;
    for (const Packet& packet : packets)
        all.Append(packet.bytes);
    return all;
}

} // namespace Tovra::Vexil::Testing
