// Prints the library's speed as ratios against their targets. Scripts/bench.sh makes the media and runs this.
// Usage: VexilBench MEDIA-DIRECTORY [options of Google Benchmark]

#include "Support/PeakMemory.h"
#include "Workloads.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <future>
#include <map>

namespace Tovra::Vexil::Bench {
namespace {

struct Format {
    std::string name;        ///< Also the extension of its file.
    double timesLibavformat; ///< The least speed; 0 for a private format, which is held against the read loop.
    bool streams;
    bool threads = false;
};

const Format kFormats[] = {
    {"h264", 2, true},   {"ts", 2, true, true}, {"ps", 2, true},         {"avi", 2, true}, {"asf", 2, false},
    {"mp4", 1.2, false}, {"flv", 1.2, true},    {"kxav", 0, true, true}, {"hik", 0, true},
};

constexpr double kMaxTimesReadLoop = 1.5;
constexpr double kMaxSmallChunkCost = 3;
constexpr double kMinShareOfSpeedUp = 0.8;
constexpr size_t kSmallChunk = 1400;
constexpr size_t kLargeChunk = 64 * 1024;
constexpr int kThreads = 8;

using FileWork = int64_t (*)(const std::string& path);

/// The least of the bytes that the threads got.
int64_t OnThreads(FileWork work, const std::string& path)
{
    std::future<int64_t> results[kThreads];
    for (auto& result : results)
        result = std::async(std::launch::async, work, path);
    int64_t least = INT64_MAX;
    for (auto& result : results)
        least = std::min(least, result.get());
    return least;
}

template <class Work>
void Measure(benchmark::State& state, const std::string& path, Work work)
{
    // A parse that gives up early must not pass for a fast one.
    const auto expected = static_cast<int64_t>(std::filesystem::file_size(path) * 9 / 10);
    const Testing::PeakMemory peak;
    while (state.KeepRunning()) {
        if (work() < expected)
            state.SkipWithError("frames are missing");
    }
    state.counters["peak"] = static_cast<double>(peak.Bytes());
}

template <class Body>
void Register(const std::string& name, Body body)
{
    benchmark::RegisterBenchmark(name.c_str(), body)->Iterations(1)->UseRealTime();
}

void RegisterFile(const std::string& name, const std::string& path, FileWork work, bool alsoOnThreads)
{
    Register(name, [=](benchmark::State& state) { Measure(state, path, [&] { return work(path); }); });
    if (alsoOnThreads)
        Register(name + "-threads",
                 [=](benchmark::State& state) { Measure(state, path, [&] { return OnThreads(work, path); }); });
}

void RegisterStream(const std::string& name, const std::string& path, size_t chunkSize)
{
    Register(name, [=](benchmark::State& state) {
        std::vector<uint8_t> bytes(std::filesystem::file_size(path));
        std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes));
        Measure(state, path, [&] { return ParseStream(bytes, chunkSize); });
    });
}

void RegisterFormat(const Format& format, const std::string& directory)
{
    const std::string path = directory + "/long." + format.name;
    RegisterFile(format.name + "/read", path, ReadLoop, format.threads);
    RegisterFile(format.name + "/file", path, ParseFile, format.threads);
    if (format.timesLibavformat != 0)
        RegisterFile(format.name + "/libavformat", path, DemuxWithLibavformat, false);
    if (format.streams) {
        RegisterStream(format.name + "/small-chunks", path, kSmallChunk);
        RegisterStream(format.name + "/large-chunks", path, kLargeChunk);
    }
}

/// Keeps the best run of each benchmark: whatever else the machine does can only add time.
class RatioTable : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& /*context*/) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.error_occurred) {
                m_errors[name] = run.error_message;
            } else if (run.run_type == Run::RT_Iteration) {
                Best& best = m_best[name];
                best.ms = std::fmin(best.ms, run.real_accumulated_time * 1000);
                best.peakMiB = std::fmax(best.peakMiB, run.counters.at("peak") / (1 << 20));
            }
        }
    }

    void Finalize() override
    {
        std::printf("%-5s %-42s %6s  %-13s %s\n", "", "", "ratio", "target", "best run");
        for (const auto print : {&RatioTable::PrintFile, &RatioTable::PrintChunks, &RatioTable::PrintThreads}) {
            for (const Format& format : kFormats)
                (this->*print)(format);
        }
        for (const auto& [name, error] : m_errors)
            std::printf("%s: %s\n", name.c_str(), error.c_str());
    }

    bool Failed() const { return !m_errors.empty(); }

private:
    enum Bound { kAtLeast, kAtMost };

    /// Not a number where a benchmark did not run; rows that depend on it are left out.
    struct Best {
        double ms = NAN;
        double peakMiB = NAN;
    };

    double Ms(const Format& format, const std::string& work) { return m_best[format.name + "/" + work].ms; }

    /// Leaves the line open for the times, unless it returns false.
    static bool BeginRow(const Format& format, const char* what, double ratio, Bound bound, double target)
    {
        if (std::isnan(ratio))
            return false;
        const bool met = bound == kAtLeast ? ratio >= target : ratio <= target;
        std::printf("%-5s %-42s %6.2f  %s %.1f %-6s ", format.name.c_str(), what, ratio,
                    bound == kAtLeast ? ">=" : "<=", target, met ? "met" : "MISSED");
        return true;
    }

    void PrintFile(const Format& format)
    {
        const double file = Ms(format, "file");
        const double read = Ms(format, "read");
        if (format.timesLibavformat != 0
                ? BeginRow(format, "file: speed / libavformat's", Ms(format, "libavformat") / file, kAtLeast,
                           format.timesLibavformat)
                : BeginRow(format, "file: time / the read loop's", file / read, kAtMost, kMaxTimesReadLoop))
            std::printf("%.1f ms, read loop %.1f ms, peak memory %.1f MiB\n", file, read,
                        m_best[format.name + "/file"].peakMiB);
    }

    void PrintChunks(const Format& format)
    {
        const double small = Ms(format, "small-chunks");
        const double large = Ms(format, "large-chunks");
        if (BeginRow(format, "stream: time in 1400 B / in 64 KiB chunks", small / large, kAtMost, kMaxSmallChunkCost))
            std::printf("%.1f ms, %.1f ms\n", small, large);
    }

    void PrintThreads(const Format& format)
    {
        const double file = kThreads * Ms(format, "file") / Ms(format, "file-threads");
        const double read = kThreads * Ms(format, "read") / Ms(format, "read-threads");
        if (BeginRow(format, "8 threads: speed-up / the read loop's", file / read, kAtLeast, kMinShareOfSpeedUp))
            std::printf("%.1f times, %.1f times\n", file, read);
    }

    std::map<std::string, Best> m_best;
    std::map<std::string, std::string> m_errors;
};

} // namespace
} // namespace Tovra::Vexil::Bench

int main(int argc, char** argv)
{
    using namespace Tovra::Vexil::Bench;

    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: VexilBench MEDIA-DIRECTORY [options of Google Benchmark]\n");
        return 2;
    }
    for (const Format& format : kFormats)
        RegisterFormat(format, argv[1]);
    RatioTable table;
    benchmark::RunSpecifiedBenchmarks(&table);
    return table.Failed() ? 1 : 0;
}
