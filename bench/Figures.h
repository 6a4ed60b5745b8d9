#pragma once

// One figure of a comparison, in a line that bench.sh gathers across its rounds: the median, the
// spread and whether every round met the goal are worked out there, not by the programs.
#include <cstdio>

// `goal` is empty for a figure shown for information, or an operator and a bound ("<= 1.2").
inline void figure(const char* name, double value, const char* unit, const char* goal = "") {
    std::printf("FIGURE\t%s\t%.4g\t%s\t%s\n", name, value, unit, goal);
    std::fflush(stdout);
}
