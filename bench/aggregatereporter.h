#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Keeps one aggregate ("median", "best", ...) of every benchmark so that the ratios can be
// printed at the end. The console output stays plain text: it is read from logs and pipes.
class AggregateReporter : public benchmark::ConsoleReporter
{
public:
    explicit AggregateReporter(std::string aggregate)
        : ConsoleReporter(OO_Tabular), m_aggregate(std::move(aggregate))
    {}

    std::map<std::string, double> values;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == m_aggregate)
                values[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::string m_aggregate;
};

// The ratios compare the best of the repetitions: a machine busy with other work only ever adds
// time, so the best run is the steadiest measure of the work itself.
inline double best(const std::vector<double> &times)
{
    return *std::min_element(times.begin(), times.end());
}

// Initialises the benchmarks with the floor and our code taking turns, so that a machine busy
// with something else for a while slows both alike.
inline void initializeInterleaved(int argc, char **argv)
{
    std::vector<char *> arguments(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
}
