// summary.cpp -- editor_bench's main.  It runs the benchmarks as Google
// Benchmark's own main does, and then lists again every ratio they
// reported (each counter whose name says it is one: "ratio", "speedup",
// "_over_", "times_faster"), one line each, so that a whole run ends with
// every figure set against its baseline in one place.
//
// With its own main in the program, the linker takes none from
// benchmark_main.  Given --benchmark_format, the library reports in that
// format alone, as it does by itself.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

bool IsRatio(const std::string& counter)
{
    for (const char* word : { "ratio", "speedup", "_over_", "times_faster" })
        if (counter.find(word) != std::string::npos)
            return true;
    return false;
}

// The console's report, keeping the ratios aside as they come.  In colour
// on a terminal only, and with the counters after each name, as the
// library's own main reports by default.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            for (const auto& counter : run.counters)
                if (IsRatio(counter.first))
                    ratios.push_back({ run.benchmark_name(), counter.first, counter.second.value });
        }
    }

    void PrintSummary() const
    {
        if (ratios.empty())
            return;
        std::printf("\nEvery ratio of this run, against its baseline:\n");
        for (const Ratio& r : ratios)
            std::printf("  %-60s %-40s %9.3f\n", r.benchmark.c_str(), r.counter.c_str(), r.value);
    }

private:
    struct Ratio {
        std::string benchmark, counter;
        double value;
    };
    std::vector<Ratio> ratios;
};

} // namespace

int main(int argc, char** argv)
{
    bool formatGiven = false;
    for (int i = 1; i < argc; i++)
        formatGiven = formatGiven || std::string(argv[i]).rfind("--benchmark_format", 0) == 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (formatGiven) {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
