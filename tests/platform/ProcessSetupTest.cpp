#include "platform/ProcessSetup.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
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

} // namespace

// What the start allocates in small blocks, written as it is made, faults in no page one by one.
TEST(ProcessSetup, TheStartHeapIsPresentBeforeTheStartFillsIt) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
#endif
#endif
    if (!kernelPopulates())
        GTEST_SKIP() << "this kernel cannot make pages present on request";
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
