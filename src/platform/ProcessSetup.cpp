#include "platform/ProcessSetup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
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

// Qt's global share context, which the web engine needs to exist as its library loads. Qt's only
// public way to it is Qt::AA_ShareOpenGLContexts, set before QGuiApplication, which makes it as the
// application starts: on a display that loads the GL driver (some 60 MiB) before the first frame of
// every start, for pages that most visits never open, and set any later the attribute only draws a
// warning. The setter below makes it when the first page opens instead. It is not public API: Qt
// GUI exports both functions for its own modules but declares them in no public header, so they
// are declared here as Qt defines them.
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

QOpenGLContext* webPagesContext = nullptr;

// Offscreen, Qt composes a window that holds a page in memory, without GL.
bool drawsPagesWithoutGl() {
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

void deleteWebPagesContext() {
    if (qt_gl_global_share_context() == webPagesContext)
        qt_gl_set_global_share_context(nullptr);
    delete webPagesContext;
    webPagesContext = nullptr;
}

} // namespace

void prepareProcess() {
    // The web engine's sandbox refuses to start as root (as in a container) and takes the whole
    // process with it, so there the pages run without it. Engine flags set by hand are kept.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") &&
        !qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

bool prepareWebPages() {
    // The web engine needs Qt's global share context to exist when its library is loaded: a
    // program that links it has it made before its QApplication, and Qt makes it at start when
    // Qt::AA_ShareOpenGLContexts is set, which on a display loads the GL driver (some 60 MiB) before
    // the first frame of every start. It is made here instead, as the engine's own set-up makes it,
    // just before the first page loads the engine. The attribute stays unset: set now, Qt only warns
    // that it is late, and the GL that widgets draw with shares with this context without it.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return true;
    if (QOpenGLContext* shared = qt_gl_global_share_context())
        return drawsPagesWithoutGl() || shared->isValid();
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(QSurfaceFormat::defaultFormat());
    // Where there is no GL offscreen, the engine draws its pages without it all the same. On a
    // display a window that holds a page is composed through GL, and without it Qt itself crashes
    // as it first shows the page, whether the context was made here or by the attribute.
    if (!context->create() && !drawsPagesWithoutGl())
        return false;
    webPagesContext = context.release();
    // Removed while the platform's windows still exist, after whatever the engine set up later.
    qAddPostRoutine(deleteWebPagesContext);
    qt_gl_set_global_share_context(webPagesContext);
    return true;
}

void reserveStartHeap() {
#if defined(__GLIBC__) && !defined(YL_OWN_ALLOCATOR)
    // The first touch of every heap page is a page fault of its own, and in a virtual machine a
    // fault costs about 10 µs: the 3 MB or so that a returning customer's start allocates until it
    // is idle cost it several milliseconds that way. Made present in one call, a page costs half of
    // that, and a whole aligned 2 MB block that the kernel can give as one huge page costs less than
    // a tenth.
    constexpr std::size_t kStartHeap = 4 << 20;
    constexpr std::uintptr_t kHugePage = 2 << 20;
    // What the start allocates from here until it is idle, made present ahead: no more, for what is
    // made present stays part of the process. On a display (xcb, Wayland) the window's pixels lie in
    // memory shared with the display server, and a start stays under 2.5 MB even with the server's
    // replies read and the chat connected. Painting offscreen, or straight to a frame buffer, Qt
    // keeps them in a picture on this heap as well: about 1 MB for the phone-sized window.
    const char* const platform = std::getenv("QT_QPA_PLATFORM");
    const bool displayServer = !platform || !*platform || std::strncmp(platform, "xcb", 3) == 0 ||
                               std::strncmp(platform, "wayland", 7) == 0;
    const std::uintptr_t startUse = displayServer ? (5 << 19) : (3 << 20);
    constexpr std::uintptr_t kChunkHeader = 2 * sizeof(std::size_t);
    constexpr int kDefaultMmapThreshold = 128 * 1024;
    constexpr int kPopulateWrite = 23; // MADV_POPULATE_WRITE, Linux 5.14; older kernels refuse it
    // The heap then grows by this much whenever it grows, and trims back to it.
    mallopt(M_TOP_PAD, int(kStartHeap));
    // Every thread allocates from this one heap. glibc would give the first allocation of each new
    // thread (the network's, the pictures', the chat's) a heap of its own, whose pages are each
    // faulted in afresh and kept for that thread alone, while this one's are already present; the
    // app's threads allocate little, and seldom at the same moment.
    mallopt(M_ARENA_MAX, 1);
    // The heap's free top, from whose bottom up the start's allocations would go.
    const auto top = std::uintptr_t(sbrk(0)) - mallinfo2().keepcost;
    // They begin a page below the first 2 MB boundary above it instead, so that all but their first
    // page lie in one huge page from the boundary up, and what they use is made present, no more:
    // the heap below is held by one block that is never written, and so never becomes part of the
    // process's memory. Beginning at the top itself, the boundary fell anywhere in the first 2 MB,
    // and the pages made present ran from 2 to 4 MB, up to a megabyte more than the start uses.
    // (The heap writes the header of its free top where they begin: below the boundary, so that
    // the huge page is still untouched when it is asked for.)
    const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t boundary = (top + 2 * kChunkHeader + pageSize + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t begin = boundary - pageSize;
    // A block taken from the top, which grows by the pad beyond it, however large the block is,
    // while the mmap threshold is raised for it; only its header is written.
    const auto fromTheTop = [](std::size_t size) {
        mallopt(M_MMAP_THRESHOLD, int(size + kHugePage));
        void* const block = std::malloc(size);
        mallopt(M_MMAP_THRESHOLD, kDefaultMmapThreshold);
        return block;
    };
    void* const held = fromTheTop(begin - top - sizeof(std::size_t));
    if (held != reinterpret_cast<void*>(top + kChunkHeader)) {
        std::free(held); // from somewhere else in the heap: the start's allocations go as they come
        return;
    }
    // When the heap's free top already reached past where they begin (the system placed the heap
    // just below a boundary), nothing grew, and the heap may end before the pages they will use. A
    // block that large, taken and given back, grows it there; given back, the top is trimmed to the
    // pad, which still covers them. Held through a volatile pointer, so that no compiler drops the
    // pair as unused: in about one start in thirty the heap was left as it was, and nothing present.
    if (std::uintptr_t(sbrk(0)) < begin + startUse) {
        void* volatile grown = fromTheTop(startUse + kHugePage);
        std::free(grown);
    }
    const std::uintptr_t end = std::uintptr_t(sbrk(0));
    if (end < boundary + kHugePage)
        return;
    madvise(reinterpret_cast<void*>(boundary), kHugePage, MADV_HUGEPAGE);
    madvise(reinterpret_cast<void*>(begin), std::min<std::uintptr_t>(startUse, end - begin), kPopulateWrite);
#endif
}
