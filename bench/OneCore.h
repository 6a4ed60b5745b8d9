#pragma once

// Keeps a comparison on one core, the first this process may use, for itself and every program it
// starts. The cores of a virtual machine are shared with other guests, and one can run a third
// slower than another for minutes at a time: spread over two, the app and its yardstick can each
// spend a run mostly on a different one (the scheduler places alternate starts in a pattern that
// can hold for a whole run), and the ratio then measures the cores rather than the programs.
#include <sched.h>

inline void stayOnOneCore() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
        return;
    }
}
