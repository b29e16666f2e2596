#ifndef NORVANE_BENCH_RUNTIMESREPORTER_H
#define NORVANE_BENCH_RUNTIMESREPORTER_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace norvane {
namespace bench {

// Prints the usual table and keeps the time per iteration of every
// repetition of every run by name, for the ratios a benchmark prints after
// it.
//
// A shared machine's load comes and goes, so a benchmark that uses this
// reporter runs each of its benchmarks several times (repetitions) in one
// shuffled order: the plain way's repetitions run between the product's. A
// time is the median of its repetitions; a ratio is the quotient of two such
// medians.
class RunTimesReporter : public benchmark::ConsoleReporter {
public:
    // Wall-clock time, or the time the process spent on a processor: work
    // that waits for nothing else is timed by the latter, which other
    // processes on a busy machine disturb less.
    enum time_kind_t { TIME_REAL, TIME_CPU };

    explicit RunTimesReporter(time_kind_t clock = TIME_REAL) : clock__(clock) {}

    // Repetitions of each benchmark and the least time of one, unless the
    // command line gives others.
    static const int REPETITIONS = 7;

    // Initializes the library with the repetitions, their interleaving and
    // a shorter least time per repetition in front of the caller's arguments,
    // which win. False when an argument is not understood.
    static bool initialize(int argc, char** argv)
    {
        static std::string repetitions = "--benchmark_repetitions=" + std::to_string(REPETITIONS);
        static char interleaving[] = "--benchmark_enable_random_interleaving=true";
        static char minTime[] = "--benchmark_min_time=0.2";
        std::vector<char*> arguments;
        arguments.push_back(argv[0]);
        arguments.push_back(&repetitions[0]);
        arguments.push_back(interleaving);
        arguments.push_back(minTime);
        for (int i = 1; i < argc; ++i) {
            arguments.push_back(argv[i]);
        }
        int count = static_cast<int>(arguments.size());
        arguments.push_back(nullptr);
        benchmark::Initialize(&count, arguments.data());
        return !benchmark::ReportUnrecognizedArguments(count, arguments.data());
    }

    // Runs the benchmarks registered so far with this reporter, after
    // initialize(); false when an argument is not understood.
    bool run(int argc, char** argv)
    {
        if (!initialize(argc, argv)) {
            return false;
        }
        benchmark::RunSpecifiedBenchmarks(this);
        benchmark::Shutdown();
        return true;
    }

    // Registers "product/<n>" and "plain/<n>" for each n, with n as their
    // argument, timed in milliseconds.
    static void registerProductAndPlain(void (*product)(benchmark::State&), void (*plain)(benchmark::State&),
                                        const std::vector<int>& counts)
    {
        for (int n : counts) {
            benchmark::RegisterBenchmark(("product/" + std::to_string(n)).c_str(), product)
                ->Arg(n)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("plain/" + std::to_string(n)).c_str(), plain)
                ->Arg(n)
                ->Unit(benchmark::kMillisecond);
        }
    }

    // The name of a run registered by registerProductAndPlain: "<kind>/<n>/<n>".
    static std::string sizedName(const char* kind, int n)
    {
        return std::string(kind) + "/" + std::to_string(n) + "/" + std::to_string(n);
    }

    // One line per ratio, which scripts/run-bench gathers into its table:
    // "RATIO", the benchmark, what it compares and the ratio, tab-separated.
    static void printRatio(const std::string& benchmark, const std::string& compares, double ratio)
    {
        std::printf("RATIO\t%s\t%s\t%.2f\n", benchmark.c_str(), compares.c_str(), ratio);
        std::fflush(stdout);
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times__[run.benchmark_name()].push_back(clock__ == TIME_CPU ? run.GetAdjustedCPUTime()
                                                                             : run.GetAdjustedRealTime());
            }
        }
    }

    // The median time of run `over` divided by that of run `under`; false
    // when either did not run or `under` took no time.
    bool ratio(const std::string& over, const std::string& under, double* result) const
    {
        double o = 0.0;
        double u = 0.0;
        if (!median(over, &o) || !median(under, &u) || u <= 0.0) {
            return false;
        }
        *result = o / u;
        return true;
    }

    // Prints the ratio of the medians of runs `over` and `under`, when both ran.
    void printMedianRatio(const std::string& benchmark, const std::string& compares, const std::string& over,
                          const std::string& under) const
    {
        double result = 0.0;
        if (ratio(over, under, &result)) {
            printRatio(benchmark, compares, result);
        }
    }

    // For the runs of `kind` that registerProductAndPlain made, timed in
    // milliseconds: a line "<label>: <n> elements in ... ms, ... us per
    // element" per size, then the ratio `benchmark` of the time per element
    // at the last size to that at the first, which linear growth keeps at 1.
    void printPerElement(const std::string& label, const std::string& benchmark, const char* kind,
                         const std::vector<int>& sizes) const
    {
        std::vector<double> perElement(sizes.size(), 0.0);
        for (size_t i = 0; i < sizes.size(); ++i) {
            double total = 0.0;
            if (median(sizedName(kind, sizes[i]), &total)) {
                perElement[i] = total / sizes[i];
                std::printf("%s: %d elements in %.2f ms, %.2f us per element\n", label.c_str(), sizes[i], total,
                            perElement[i] * 1e3);
            }
        }
        if (!sizes.empty() && perElement.front() > 0.0 && perElement.back() > 0.0) {
            printRatio(benchmark,
                       "time per element, " + std::to_string(sizes.back()) + " elements / " +
                           std::to_string(sizes.front()) + " elements",
                       perElement.back() / perElement.front());
        }
    }

    // The median time per iteration of a run's repetitions.
    bool median(const std::string& name, double* result) const
    {
        std::map<std::string, std::vector<double>>::const_iterator found = times__.find(name);
        if (found == times__.end() || found->second.empty()) {
            return false;
        }
        std::vector<double> sorted = found->second;
        std::sort(sorted.begin(), sorted.end());
        size_t middle = sorted.size() / 2;
        *result = sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
        return true;
    }

    // The names of the runs that took place.
    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const std::map<std::string, std::vector<double>>::value_type& entry : times__) {
            all.push_back(entry.first);
        }
        return all;
    }

private:
    time_kind_t clock__;
    std::map<std::string, std::vector<double>> times__;
};

} // namespace bench
} // namespace norvane

#endif
