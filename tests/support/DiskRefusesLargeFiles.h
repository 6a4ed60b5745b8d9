#pragma once

#include <csignal>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/resource.h>

// A file size limit makes the disk refuse what is larger than `bytes`, to the owner of every
// folder alike (these tests may run as root, whom folder modes do not stop): a file written past
// the limit is cut short there, as on a disk with that much room left.
class DiskRefusesLargeFiles {
public:
    explicit DiskRefusesLargeFiles(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_before.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskRefusesLargeFiles() {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    DiskRefusesLargeFiles(const DiskRefusesLargeFiles&) = delete;
    DiskRefusesLargeFiles& operator=(const DiskRefusesLargeFiles&) = delete;

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};

// How much of a write the disk takes, as a parameter of a test: none of it ("Wholly"), or its first
// bytes only.
struct DiskRoom {
    const char* name;
    rlim_t bytes;
};

inline void PrintTo(const DiskRoom& room, std::ostream* os) {
    *os << room.name;
}

inline std::string diskRoomName(const testing::TestParamInfo<DiskRoom>& info) {
    return info.param.name;
}
