// Prints the library's speed as ratios against their targets, for each set of media and then the worst and the best
// set of each. Scripts/bench.sh makes the media and runs this.
// Usage: VexilBench SET-DIRECTORY... [options of Google Benchmark]

#include "Support/PeakMemory.h"
#include "Workloads.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <future>
#include <map>
#include <optional>

namespace Tovra::Vexil::Bench {
namespace {

// Each flag adds benchmarks in RegisterFormat, and the matching rows of the table appear by
// themselves. `streams` adds the small and large chunks; `threads` adds a "-threads" twin to the
// read loop and to the file parse.
struct Format {
    std::string name;        ///< Also the extension of its file.
    double timesLibavformat; ///< The least speed; 0 for a private format, which is held against the read loop.
    bool streams;
    bool threads = false;
};

const Format kFormats[] = {
    {"h264", 2.5, true}, {"ts", 2.5, true, true}, {"ps", 2.5, true},       {"avi", 2.5, true}, {"asf", 2.5, false},
    {"mp4", 1.5, false}, {"flv", 1.5, true},      {"kxav", 0, true, true}, {"hik", 0, true},
};

constexpr double kMaxTimesReadLoop = 1.3;
constexpr double kMaxSmallChunkCost = 3;
constexpr double kMaxDetectionShare = 0.05;
constexpr double kMinShareOfSpeedUp = 0.8;
constexpr size_t kSmallChunk = 1400;
constexpr size_t kLargeChunk = 64 * 1024;
constexpr int kThreads = 8;

using FileWork = int64_t (*)(const std::string& path);

/// The least of the bytes that the threads got.
int64_t OnThreads(FileWork work, const std::string& path)
{
    // All eight parses are started before the first result is awaited, so they overlap. Each
    // thread handles the whole file by itself.
    std::future<int64_t> results[kThreads];
    for (auto& result : results)
        result = std::async(std::launch::async, work, path);
    // Starting from the largest value lets the first result replace it. Taking the least means
    // that one thread that gave up early fails the whole run.
    int64_t least = INT64_MAX;
    for (auto& result : results)
        least = std::min(least, result.get());
    return least;
}

/// A parse that gives up early must not pass for a fast one: it gets the bytes of 90% of the file.
int64_t LeastBytes(const std::string& path)
{
    // The product is taken before the division, in whole numbers: a file of 999 bytes needs 8991 /
    // 10 = 899.
    return static_cast<int64_t>(std::filesystem::file_size(path) * 9 / 10);
}

// Times `work` and fails the benchmark if it returns less than `least`. What the caller does
// before Measure is not timed, as the clock starts with the first KeepRunning. SkipWithError also
// ends the loop, and ReportRuns then files the run as an error instead of a time.
template <class Work>
void Measure(benchmark::State& state, int64_t least, Work work)
{
    const Testing::PeakMemory peak;
    while (state.KeepRunning()) {
        if (work() < least)
            state.SkipWithError("frames are missing, or the format was not recognised");
    }
    // ReportRuns looks this counter up with `at`, so the name has to be the same in both places.
    state.counters["peak"] = static_cast<double>(peak.Bytes());
}

template <class Body>
void Register(const std::string& name, Body body)
{
    // With one iteration a run's accumulated time is the time of one piece of work, which
    // ReportRuns relies on. Real time is needed because work done on other threads would be
    // missing from the calling thread's CPU time.
    benchmark::RegisterBenchmark(name.c_str(), body)->Iterations(1)->UseRealTime();
}

void RegisterFile(const std::string& name, const std::string& path, FileWork work, bool alsoOnThreads)
{
    // The captures are copies because the body runs only in RunSpecifiedBenchmarks, long after the
    // strings of RegisterFormat are gone.
    Register(name, [=](benchmark::State& state) { Measure(state, LeastBytes(path), [&] { return work(path); }); });
    if (alsoOnThreads)
        Register(name + "-threads", [=](benchmark::State& state) {
            // The limit stays that of a single parse, since OnThreads gives the least of the
            // threads and not their sum.
            Measure(state, LeastBytes(path), [&] { return OnThreads(work, path); });
        });
}

void RegisterStream(const std::string& name, const std::string& path, size_t chunkSize)
{
    Register(name, [=](benchmark::State& state) {
        // The file is loaded before Measure starts the clock, so the stream benchmarks time the
        // parser and not the disk.
        std::vector<uint8_t> bytes(std::filesystem::file_size(path));
        std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes));
        Measure(state, LeastBytes(path), [&] { return ParseStream(bytes, chunkSize); });
    });
}

/// Names are FORMAT/SET/WORK, so that a filter can pick formats, sets or kinds of work.
void RegisterFormat(const Format& format, const std::string& set, const std::string& directory)
{
    // For the format "ts" and the directory "media/night" with the set "night", the path is
    // "media/night/long.ts" and the names start with "ts/night/".
    const std::string path = directory + "/long." + format.name;
    const std::string name = format.name + "/" + set + "/";
    RegisterFile(name + "read", path, ReadLoop, format.threads);
    RegisterFile(name + "file", path, ParseFile, format.threads);
    // DetectFile gives a type and not a byte count, so the limit is 1: a type below that counts as
    // not recognised.
    Register(name + "detect", [=](benchmark::State& state) { Measure(state, 1, [&] { return DetectFile(path); }); });
    // Without this benchmark its time stays not a number, so FileRow must choose the read loop for
    // the same formats, by the same test for 0.
    if (format.timesLibavformat != 0)
        RegisterFile(name + "libavformat", path, DemuxWithLibavformat, false);
    if (format.streams) {
        RegisterStream(name + "small-chunks", path, kSmallChunk);
        RegisterStream(name + "large-chunks", path, kLargeChunk);
    }
}

/// Keeps the best run of each benchmark: whatever else the machine does can only add time.
class RatioTable : public benchmark::BenchmarkReporter {
public:
    explicit RatioTable(std::vector<std::string> sets) : m_sets(std::move(sets)) {}

    // Returning true lets the benchmarks go on; the context itself is not printed.
    bool ReportContext(const Context& /*context*/) override { return true; }

    // Only collects. Nothing is printed until Finalize, because a ratio needs the times of two or
    // more benchmarks.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // The function name is the bare FORMAT/SET/WORK that was registered, without the
            // suffixes for iterations and real time, so Of can build the same key.
            const std::string& name = run.run_name.function_name;
            if (run.error_occurred) {
                // A failed run leaves `m_best` alone, so its time cannot enter a ratio.
                m_errors[name] = run.error_message;
            } else if (run.run_type == Run::RT_Iteration) {
                Best& best = m_best[name];
                // `fmin` and `fmax` pass over a NaN operand, so the first run replaces the initial
                // value: NaN, 12 and 10 ms give 12 and then 10. The accumulated time is in
                // seconds, hence the 1000.
                best.ms = std::fmin(best.ms, run.real_accumulated_time * 1000);
                best.peakMiB = std::fmax(best.peakMiB, run.counters.at("peak") / (1 << 20));
            }
        }
    }

    void Finalize() override
    {
        for (const std::string& set : m_sets) {
            std::printf("\nSet %s\n%-5s %-42s %6s  %-14s %s\n", set.c_str(), "", "", "ratio", "target", "best run");
            // The kind of row is the outer loop, so that the formats stand below each other for
            // the same measure.
            for (const RowMaker make : kRowMakers) {
                for (const Format& format : kFormats) {
                    if (const std::optional<Row> row = (this->*make)(format, set))
                        PrintRow(format, *row);
                }
            }
        }
        std::printf("\nThe worst and the best set\n%-5s %-42s %6s %-5s %6s %-5s  %s\n", "", "", "worst", "", "best", "",
                    "target");
        for (const RowMaker make : kRowMakers) {
            for (const Format& format : kFormats)
                PrintWorst(format, make);
        }
        // One message is kept per benchmark, the last one, and the map puts them in order of name.
        for (const auto& [name, error] : m_errors)
            std::printf("%s: %s\n", name.c_str(), error.c_str());
    }

    // Only errors count here. A missed target shows as MISSED in the table but leaves the exit
    // code at 0.
    bool Failed() const { return !m_errors.empty(); }

private:
    // The side of the target on which a ratio is good. It also decides which of two ratios is the
    // worse one.
    enum Bound { kAtLeast, kAtMost };

    /// Not a number where a benchmark did not run; rows that depend on it are left out.
    struct Best {
        double ms = NAN;
        double peakMiB = NAN;
    };

    struct Row {
        const char* what;
        double ratio;
        Bound bound;
        double target;
        std::string times;

        bool Met() const { return bound == kAtLeast ? ratio >= target : ratio <= target; }
        /// Whether this row is further from its target than `other`.
        bool WorseThan(const Row& other) const { return bound == kAtLeast ? ratio < other.ratio : ratio > other.ratio; }
    };

    using RowMaker = std::optional<Row> (RatioTable::*)(const Format& format, const std::string& set);

    // Looking up a benchmark that did not run inserts a Best of NaNs, which is how its absence
    // reaches MakeRow. This insertion is also why the row makers are not const.
    const Best& Of(const Format& format, const std::string& set, const std::string& work)
    {
        return m_best[format.name + "/" + set + "/" + work];
    }

    double Ms(const Format& format, const std::string& set, const std::string& work)
    {
        return Of(format, set, work).ms;
    }

    static std::optional<Row> MakeRow(const char* what, double ratio, Bound bound, double target, std::string times)
    {
        // NaN passes through every division and product, so this one test finds any missing time:
        // 120 / NaN is NaN, and the row is left out.
        if (std::isnan(ratio))
            return std::nullopt;
        return Row{what, ratio, bound, target, std::move(times)};
    }

    template <class... Numbers>
    static std::string Printed(const char* pattern, Numbers... numbers)
    {
        // A longer text is cut to 159 characters, so a new pattern for a row has to stay within
        // that.
        char text[160];
        std::snprintf(text, sizeof text, pattern, numbers...);
        return text;
    }

    static std::string Target(const Row& row)
    {
        // The widths add up to the 14 columns that the heading in Finalize gives to "target": 2 +
        // 1 + 4 + 1 + 6.
        return Printed("%s %-4g %-6s", row.bound == kAtLeast ? ">=" : "<=", row.target, row.Met() ? "met" : "MISSED");
    }

    static void PrintRow(const Format& format, const Row& row)
    {
        std::printf("%-5s %-42s %6.3g  %s %s\n", format.name.c_str(), row.what, row.ratio, Target(row).c_str(),
                    row.times.c_str());
    }

    // Goes through the sets once and keeps both extremes. Rows of one maker and one format share
    // their bound and target, which makes them comparable. On a tie the earlier set stays, and
    // with a single set it is both the worst and the best.
    void PrintWorst(const Format& format, RowMaker make)
    {
        std::optional<std::pair<Row, std::string>> worst, best;
        for (const std::string& set : m_sets) {
            std::optional<Row> row = (this->*make)(format, set);
            if (!row)
                continue;
            if (!worst || row->WorseThan(worst->first))
                worst = {*row, set};
            if (!best || best->first.WorseThan(*row))
                best = {*row, set};
        }
        // The first row found fills both `worst` and `best`, so testing one of them is enough.
        if (worst)
            std::printf("%-5s %-42s %6.3g %-5s %6.3g %-5s  %s\n", format.name.c_str(), worst->first.what,
                        worst->first.ratio, worst->second.c_str(), best->first.ratio, best->second.c_str(),
                        Target(worst->first).c_str());
    }

    // The ratio turns over with the kind of format. A private one compares times, where less is
    // better: 120 ms against 100 ms for the read loop is 1.2, within 1.3. A public one compares
    // speeds, where more is better: 300 ms for libavformat against 100 ms is 3, above 2.5.
    std::optional<Row> FileRow(const Format& format, const std::string& set)
    {
        const double file = Ms(format, set, "file");
        const double read = Ms(format, set, "read");
        const double peak = Of(format, set, "file").peakMiB;
        if (format.timesLibavformat == 0)
            return MakeRow("file: time / the read loop's", file / read, kAtMost, kMaxTimesReadLoop,
                           Printed("%.1f ms, read loop %.1f ms, peak memory %.1f MiB", file, read, peak));
        const double libavformat = Ms(format, set, "libavformat");
        return MakeRow("file: speed / libavformat's", libavformat / file, kAtLeast, format.timesLibavformat,
                       Printed("%.1f ms, libavformat %.1f ms, read loop %.1f ms, peak memory %.1f MiB", file,
                               libavformat, read, peak));
    }

    std::optional<Row> ChunksRow(const Format& format, const std::string& set)
    {
        const double small = Ms(format, set, "small-chunks");
        const double large = Ms(format, set, "large-chunks");
        // The label spells out `kSmallChunk` and `kLargeChunk`, so it has to change along with
        // them.
        return MakeRow("stream: time in 1400 B / in 64 KiB chunks", small / large, kAtMost, kMaxSmallChunkCost,
                       Printed("%.1f ms, %.1f ms", small, large));
    }

    std::optional<Row> DetectionRow(const Format& format, const std::string& set)
    {
        const double detect = Ms(format, set, "detect");
        const double file = Ms(format, set, "file");
        return MakeRow("detection: time / the file parse's", detect / file, kAtMost, kMaxDetectionShare,
                       Printed("%.2f ms, %.1f ms", detect, file));
    }

    // A speed-up is the work of eight files over the time they took together. If a parse takes 100
    // ms alone and 200 ms on the threads, that is 8 * 100 / 200 = 4 times; a read loop with 10 and
    // 16 ms reaches 5 times. The ratio 4 / 5 = 0.8 just meets the target. Dividing by the read
    // loop takes out the limits of the machine itself.
    std::optional<Row> ThreadsRow(const Format& format, const std::string& set)
    {
        const double file = kThreads * Ms(format, set, "file") / Ms(format, set, "file-threads");
        const double read = kThreads * Ms(format, set, "read") / Ms(format, set, "read-threads");
        return MakeRow("8 threads: speed-up / the read loop's", file / read, kAtLeast, kMinShareOfSpeedUp,
                       Printed("%.1f times, %.1f times", file, read));
    }

    // The order of the makers is the order of the rows in both parts of the report.
    static constexpr RowMaker kRowMakers[] = {&RatioTable::FileRow, &RatioTable::ChunksRow, &RatioTable::DetectionRow,
                                              &RatioTable::ThreadsRow};

    std::vector<std::string> m_sets;
    std::map<std::string, Best> m_best;
    std::map<std::string, std::string> m_errors;
};

} // namespace
} // namespace Tovra::Vexil::Bench

int main(int argc, char** argv)
{
    using namespace Tovra::Vexil::Bench;

    // Must come before `argc` is looked at: it takes the library's own options out of `argv`, and
    // what remains is read as directories.
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "Usage: VexilBench SET-DIRECTORY... [options of Google Benchmark]\n");
        return 2;
    }
    std::vector<std::string> sets;
    for (int i = 1; i < argc; ++i) {
        sets.push_back(std::filesystem::path(argv[i]).filename());
        for (const Format& format : kFormats)
            RegisterFormat(format, sets.back(), argv[i]);
    }
    RatioTable table(sets);
    // Handing over a reporter replaces the usual console output with the table.
    benchmark::RunSpecifiedBenchmarks(&table);
    return table.Failed() ? 1 : 0;
}
