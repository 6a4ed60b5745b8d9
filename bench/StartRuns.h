#pragma once

// What the start comparisons share: one start of a program timed from its spawn to its exit, the
// medians of many, and the time zone they run in.
#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <vector>

extern char** environ;

struct Run {
    double wallMs;
    double cpuMs;
    double maxRssMiB;
};

inline double nowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

inline Run runOnce(const std::string& program) {
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const double start = nowMs();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double wall = nowMs() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not end cleanly at the frame awaited\n", program.c_str());
        std::exit(1);
    }
    const double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return {wall, cpu, usage.ru_maxrss / 1024.0};
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each figure's median on its own.
inline Run medians(const std::vector<Run>& runs) {
    std::vector<double> wall, cpu, rss;
    for (const Run& run : runs) {
        wall.push_back(run.wallMs);
        cpu.push_back(run.cpuMs);
        rss.push_back(run.maxRssMiB);
    }
    return {median(wall), median(cpu), median(rss)};
}

// The starts run at about noon of their own time zone, whatever the hour of the machine. Offline, a
// start whose cached shop is closed at that hour also shows the closed-shop tip, so the same code
// measured at night took more than by day; by day is when the store's customers mostly open it.
inline void runAtNoon() {
    const time_t now = time(nullptr);
    tm utc{};
    gmtime_r(&now, &utc);
    const int hoursAhead = 12 - utc.tm_hour; // -11 to 12: POSIX writes a zone ahead of UTC with '-'
    const QByteArray zone =
        "NOON" + QByteArray(hoursAhead > 0 ? "-" : "+") + QByteArray::number(std::abs(hoursAhead));
    qputenv("TZ", zone);
    tzset();
}
