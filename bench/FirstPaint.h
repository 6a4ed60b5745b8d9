#pragma once

// Ends the process once the frame a run waits for has been painted, so that a parent that timed the
// whole process measures start-up up to that frame and nothing after it.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

// With YL_BENCH_SMAPS set, the run's memory map as it ends (/proc/self/smaps) is copied to that
// file, to see what each mapping holds resident at the awaited frame or at idle.
inline void keepMemoryMapIfAsked() {
    const char* target = std::getenv("YL_BENCH_SMAPS");
    if (!target || !*target)
        return;
    std::ifstream in("/proc/self/smaps");
    std::ofstream out(target);
    out << in.rdbuf();
}

class FirstPaintExit : public QObject {
public:
    // What a painted widget must be for its frame to end the run: the exit status then, or -1 while
    // the frame is not the one awaited yet. By default the first widget painted ends it cleanly.
    using Verdict = std::function<int(QWidget* painted)>;

    explicit FirstPaintExit(Verdict verdict = {}) : m_verdict(std::move(verdict)) {
        // A run whose frame never comes must fail rather than hang the benchmark.
        QTimer::singleShot(20000, this, [] {
            std::fprintf(stderr, "no awaited frame was painted\n");
            std::_Exit(3);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() || m_ending)
            return false;
        const int status = m_verdict ? m_verdict(static_cast<QWidget*>(watched)) : 0;
        if (status < 0)
            return false;
        m_ending = true;
        // After the whole frame has been painted, not before it: the widgets of one frame are
        // painted in one go, and this runs once the event loop turns again.
        QMetaObject::invokeMethod(
            this,
            [status] {
                std::fflush(stdout);
                keepMemoryMapIfAsked();
                std::_Exit(status);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    Verdict m_verdict;
    bool m_ending = false;
};
