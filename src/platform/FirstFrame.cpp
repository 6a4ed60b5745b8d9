#include "platform/FirstFrame.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

namespace {

const char* const kPainted = "yl_firstFramePainted";

QEvent::Type runEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Watches every widget's paint until one of its window's has been painted, then runs what waited
// once the event loop turns: the widgets of one frame are all painted in one go before that.
class FirstFrameWatch : public QObject {
public:
    explicit FirstFrameWatch(QWidget* window) : QObject(window), m_window(window) {
        setObjectName(QStringLiteral("firstFrameWatch"));
        qApp->installEventFilter(this);
    }
    ~FirstFrameWatch() override { qApp->removeEventFilter(this); }

    std::vector<std::function<void()>> work;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            qApp->removeEventFilter(this);
            m_window->setProperty(kPainted, true);
            // Behind everything else already waiting, not only behind the rest of the frame: what
            // was posted while the frame was made (a tap, the frame's own follow-ups) goes first.
            QCoreApplication::postEvent(this, new QEvent(runEventType()), Qt::LowEventPriority);
        }
        return false;
    }

    bool event(QEvent* event) override {
        if (event->type() != runEventType())
            return QObject::event(event);
        runAndGo();
        return true;
    }

private:
    void runAndGo() {
        const auto waiting = std::move(work);
        deleteLater();
        for (const auto& block : waiting)
            block();
    }

    QWidget* m_window;
};

} // namespace

void afterFirstFrame(QWidget* widget, std::function<void()> work) {
    QWidget* window = widget->window();
    if (window->property(kPainted).toBool()) {
        QMetaObject::invokeMethod(window, std::move(work), Qt::QueuedConnection);
        return;
    }
    auto* watch = static_cast<FirstFrameWatch*>(
        window->findChild<QObject*>(QStringLiteral("firstFrameWatch"), Qt::FindDirectChildrenOnly));
    if (!watch)
        watch = new FirstFrameWatch(window);
    watch->work.push_back(std::move(work));
}

namespace {

// What waits for the start's first frame; empty and not holding outside a launch.
struct StartFrameHold {
    bool holding = false;
    // Which launch holds, so that a release queued for one never lets go of the next one's.
    int launch = 0;
    std::vector<std::function<void()>> work;
    // What fills widgets that were out of sight at the frame.
    std::vector<std::function<void()>> fills;
    QMetaObject::Connection windowGone;

    void release() {
        if (!holding)
            return;
        QObject::disconnect(windowGone);
        // The fills go first, still held: what they ask to wait (a picture for a label they made)
        // joins the rest and runs once every filled widget has its place and size, as a picture
        // is looked up for the size it is shown at.
        while (!fills.empty()) {
            const auto filling = std::move(fills);
            fills.clear();
            for (const auto& fill : filling)
                fill();
        }
        holding = false;
        const auto waiting = std::move(work);
        work.clear();
        for (const auto& block : waiting)
            block();
    }
};

StartFrameHold& startFrameHold() {
    static StartFrameHold hold;
    return hold;
}

} // namespace

void holdUntilStartFrame(QWidget* window) {
    StartFrameHold& hold = startFrameHold();
    hold.release();
    hold.holding = true;
    const int launch = ++hold.launch;
    // A window closed or destroyed before it painted must not hold the process's pictures for good.
    hold.windowGone = QObject::connect(window, &QObject::destroyed, [] { startFrameHold().release(); });
    // Behind the rest of the work that waited for the frame, too: the pictures start a thread, and
    // once a second thread runs, every change to the memory map (the network library loaded for
    // the first request, above all) must be flushed from its core as well.
    afterFirstFrame(window, [launch] {
        QMetaObject::invokeMethod(
            qApp,
            [launch] {
                if (startFrameHold().launch == launch)
                    startFrameHold().release();
            },
            Qt::QueuedConnection);
    });
}

void afterStartFrame(std::function<void()> work) {
    StartFrameHold& hold = startFrameHold();
    if (hold.holding)
        hold.work.push_back(std::move(work));
    else
        work();
}

namespace {

// Waits for the first show of the widget it watches, to fill it then if it is in sight.
class InSightWatch : public QObject {
public:
    InSightWatch(QWidget* widget, std::shared_ptr<std::function<void()>> work)
        : QObject(widget), m_widget(widget), m_work(std::move(work)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_widget || event->type() != QEvent::Show)
            return false;
        m_widget->removeEventFilter(this);
        deleteLater();
        // Shown, the widget and every widget around it have their places: what lies outside the
        // window or its scrolled parents is not in this frame.
        if (*m_work && !m_widget->visibleRegion().isEmpty())
            std::exchange(*m_work, {})();
        return false;
    }

private:
    QWidget* m_widget;
    std::shared_ptr<std::function<void()>> m_work;
};

} // namespace

void fillInSightOrAfterStartFrame(QWidget* widget, std::function<void()> work) {
    if (!startFrameHold().holding) {
        work();
        return;
    }
    // Whichever comes first, a show in sight or the frame, does the work; the other finds it done.
    auto shared = std::make_shared<std::function<void()>>(std::move(work));
    new InSightWatch(widget, shared);
    startFrameHold().fills.push_back([shared, target = QPointer<QWidget>(widget)] {
        if (target && *shared)
            std::exchange(*shared, {})();
    });
}