#pragma once

#include <csignal>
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
