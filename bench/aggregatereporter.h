#pragma once

#include <benchmark/benchmark.h>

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
