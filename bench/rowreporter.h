// The Google Benchmark programs' medians, kept for the rows they print
// (bench/rows.h).
#pragma once

#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/rows.h"

// The console's report as usual, and each benchmark's median (or its one
// run, without repetitions) kept by its name and arguments ("BM_Save/100").
class RowReporter : public benchmark::ConsoleReporter {
public:
    RowReporter() : ConsoleReporter(OO_None) {}  // plain text, for the script to read
    struct Figure {
        double RealTime = 0;  // in the benchmark's unit
        double BytesPerSecond = 0;
        std::string Label;
    };
    std::map<std::string, Figure> Figures;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single) continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            Figure& f = Figures[name];
            f.RealTime = run.GetAdjustedRealTime();
            auto bytes = run.counters.find("bytes_per_second");
            if (bytes != run.counters.end()) f.BytesPerSecond = bytes->second;
            f.Label = run.report_label;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    bool Has(const std::string& name) const { return Figures.count(name) != 0; }
    const Figure& Of(const std::string& name) { return Figures[name]; }
};

// Runs the benchmarks the command line chose with the reporter.
inline RowReporter RunWithRows(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RowReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::cout.flush();  // the console's report before the rows
    return reporter;
}
