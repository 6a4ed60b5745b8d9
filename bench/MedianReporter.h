#pragma once

// What the Google Benchmark comparisons share: a reporter that keeps each benchmark's median CPU
// time for the ratios printed last, and the run itself, shuffled and on one core.
#include "OneCore.h"

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

// Keeps each benchmark's CPU time per iteration, in nanoseconds, and its counters, for the ratios.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration && run.aggregate_name != "median")
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            m_cpuNs[name] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
            for (const auto& [counter, value] : run.counters)
                m_counters[name + ":" + counter] = value.value;
        }
    }

    double ns(const std::string& name) { return m_cpuNs[name]; }
    double ns(const std::string& name, int arg) { return m_cpuNs[name + "/" + std::to_string(arg)]; }
    double ns(const std::string& name, int arg, int second) {
        return m_cpuNs[name + "/" + std::to_string(arg) + "/" + std::to_string(second)];
    }

    // A counter the benchmark set, as the median of its repetitions when there are several.
    double counter(const std::string& name, int arg, int second, const std::string& counter) {
        return m_counters[name + "/" + std::to_string(arg) + "/" + std::to_string(second) + ":" + counter];
    }

private:
    std::map<std::string, double> m_cpuNs;
    std::map<std::string, double> m_counters;
};

// Runs the benchmarks given on the command line on one core. Repetitions run in a shuffled order,
// so that a busy spell of the machine falls on the app and its yardstick alike instead of on
// whichever ran through it; a flag given on the command line wins.
inline void runBenchmarks(int argc, char** argv, MedianReporter& reporter) {
    stayOnOneCore();
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
}
