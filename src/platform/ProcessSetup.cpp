#include "platform/ProcessSetup.h"

#include <QCoreApplication>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

// AddressSanitizer brings its own allocator, whose memory this must leave alone.
#if defined(__SANITIZE_ADDRESS__)
#define YL_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define YL_OWN_ALLOCATOR 1
#endif
#endif

void prepareProcess() {
    // Web pages share GL contexts, which Qt can arrange only before the QApplication exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The web engine's sandbox refuses to start as root (as in a container) and takes the whole
    // process with it, so there the pages run without it. Engine flags set by hand are kept.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") &&
        !qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void reserveStartHeap() {
#if defined(__GLIBC__) && !defined(YL_OWN_ALLOCATOR)
    // The first touch of every heap page is a page fault of its own, and in a virtual machine a
    // fault costs about 10 µs: the 2 MB or so that the start allocates before its first frame cost
    // it about 5 ms that way. Made present in one call, a page costs half of that, and a whole
    // aligned 2 MB block that the kernel can give as one huge page costs less than a tenth.
    constexpr std::size_t kStartHeap = 4 << 20;
    constexpr std::uintptr_t kHugePage = 2 << 20;
    constexpr int kPopulateWrite = 23; // MADV_POPULATE_WRITE, Linux 5.14; older kernels refuse it
    // The heap then grows by this much whenever it grows, and trims back to it.
    mallopt(M_TOP_PAD, int(kStartHeap));
    // Every thread allocates from this one heap. glibc would give the first allocation of each new
    // thread (the network's, the pictures', the chat's) a heap of its own, whose pages are each
    // faulted in afresh and kept for that thread alone, while this one's are already present; the
    // app's threads allocate little, and seldom at the same moment.
    mallopt(M_ARENA_MAX, 1);
    char* const start = static_cast<char*>(sbrk(0));
    // The free top of the heap as it is: its pages have not been touched yet either.
    const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    char* const free =
        reinterpret_cast<char*>((std::uintptr_t(start) - mallinfo2().keepcost) & ~(pageSize - 1));
    // Blocks under the mmap threshold that the heap cannot hold make malloc grow it, by the pad.
    std::array<void*, 8> blocks{};
    std::size_t made = 0;
    while (made < blocks.size() && sbrk(0) == start)
        blocks[made++] = std::malloc(100 * 1024);
    char* const end = static_cast<char*>(sbrk(0));
    const std::uintptr_t aligned = (std::uintptr_t(start) + kHugePage - 1) & ~(kHugePage - 1);
    if (end > start && aligned + kHugePage <= std::uintptr_t(end)) {
        // The heap fills from its start: the pages up to the aligned block and the block itself
        // are the ones the start uses; the rest stays to be faulted in if it is ever used.
        madvise(reinterpret_cast<void*>(aligned), kHugePage, MADV_HUGEPAGE);
        madvise(free, std::size_t(aligned + kHugePage - std::uintptr_t(free)), kPopulateWrite);
    }
    for (std::size_t i = 0; i < made; ++i)
        std::free(blocks[i]);
#endif
}
