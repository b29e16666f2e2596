#ifndef NORVANE_BENCH_RUNTIMESREPORTER_H
#define NORVANE_BENCH_RUNTIMESREPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace norvane {
namespace bench {

// Prints the usual table and keeps each run's time per iteration by name,
// for the ratios a benchmark prints after it.
class RunTimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times__[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
    }

    // The time of run `over` divided by that of run `under`; false when
    // either did not run or `under` took no time.
    bool ratio(const std::string& over, const std::string& under, double* result) const
    {
        std::map<std::string, double>::const_iterator o = times__.find(over);
        std::map<std::string, double>::const_iterator u = times__.find(under);
        if (o == times__.end() || u == times__.end() || u->second <= 0.0) {
            return false;
        }
        *result = o->second / u->second;
        return true;
    }

    const std::map<std::string, double>& times() const { return times__; }

private:
    std::map<std::string, double> times__;
};

} // namespace bench
} // namespace norvane

#endif
