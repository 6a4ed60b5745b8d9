#include "platform/ProcessSetup.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>
#include <ostream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Whether this kernel can make pages present on request (Linux 5.14 and later).
bool kernelPopulates() {
    const size_t size = 4096;
    void* page = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        return false;
    const bool done = madvise(page, size, 23 /* MADV_POPULATE_WRITE */) == 0;
    munmap(page, size);
    return done;
}

// Where the system placed the heap decides where its free top begins. This leaves it beginning 8 KB
// below a 2 MB boundary and about 1 MB long, as about one start in thirty found it: the top then
// reached past where the start's allocations begin, so nothing grew.
void placeTheHeapsTopJustBelowABoundary() {
    constexpr std::uintptr_t kHugePage = 2 << 20;
    // As a process has it before anything set the heap's pad: the top trimmed to the default pad.
    mallopt(M_TOP_PAD, 128 * 1024);
    malloc_trim(0);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    const auto gapToBoundary = [] {
        const auto top = std::uintptr_t(sbrk(0)) - mallinfo2().keepcost;
        return ((top + 16384 + kHugePage - 1) & ~(kHugePage - 1)) - top;
    };
    if (mallinfo2().keepcost < gapToBoundary() + (1 << 20)) {
        void* volatile grown = std::malloc(gapToBoundary() + (1 << 20));
        std::free(grown);
    }
    // Kept: it holds the heap up to there.
    void* volatile filler = std::malloc(gapToBoundary() - 8192 - 16);
    (void)filler;
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

// Runs the current test alone in a new process of this program; true when it passed there.
bool passesInAProcessOfItsOwn() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const pid_t child = fork();
    if (child == 0) {
        execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

struct HeapAtStart {
    const char* name;
    bool topJustBelowABoundary;
};

void PrintTo(const HeapAtStart& c, std::ostream* os) {
    *os << c.name;
}

class StartHeap : public testing::TestWithParam<HeapAtStart> {};

// What the start allocates in small blocks, written as it is made, faults in no page one by one,
// wherever the heap begins.
TEST_P(StartHeap, IsPresentBeforeTheStartFillsIt) {
    if (sanitized())
        GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
    if (!kernelPopulates())
        GTEST_SKIP() << "this kernel cannot make pages present on request";
    // It is made for a process's first moments, and sets the heap up once: when an earlier test of
    // this run has called it already, the case runs in a process of its own.
    static bool reserved = false;
    if (reserved) {
        EXPECT_TRUE(passesInAProcessOfItsOwn());
        return;
    }
    reserved = true;
    if (GetParam().topJustBelowABoundary)
        placeTheHeapsTopJustBelowABoundary();
    reserveStartHeap();
    const long before = minorFaults();
    std::vector<void*> blocks;
    blocks.reserve(4096);
    // 1.5 MB, about what the home tab allocates before its first frame.
    for (int i = 0; i < 3072; ++i) {
        void* block = std::malloc(512);
        std::memset(block, 1, 512);
        blocks.push_back(block);
    }
    const long faults = minorFaults() - before;
    for (void* block : blocks)
        std::free(block);
    // Without it, each of the ~380 pages would be a fault.
    EXPECT_LT(faults, 20);
}

INSTANTIATE_TEST_SUITE_P(Heaps, StartHeap,
                         testing::Values(HeapAtStart{"AsThisProcessHasIt", false},
                                         HeapAtStart{"WithItsTopJustBelowABoundary", true}),
                         [](const testing::TestParamInfo<HeapAtStart>& info) {
                             return std::string(info.param.name);
                         });
