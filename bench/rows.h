// A row of the README's Performance table: each bench prints its rows as it
// measures them (a figure, the door's value, the floor measured in the same
// run, their ratio), and scripts/bench.sh gathers them into the table. The
// Google Benchmark programs hand their medians over through
// bench/rowreporter.h.
#pragma once

#include <cstdio>
#include <string>

inline void PrintRow(const std::string& figure, const std::string& door, const std::string& floor,
                     const std::string& ratio) {
    std::printf("row\t%s\t%s\t%s\t%s\n", figure.c_str(), door.c_str(), floor.c_str(),
                ratio.c_str());
    std::fflush(stdout);
}

inline std::string Fixed(double value, int digits, const std::string& unit = "") {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text + unit;
}
