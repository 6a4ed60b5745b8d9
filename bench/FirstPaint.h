#pragma once

// Ends the process as soon as a window has painted once, so that a parent that timed the whole
// process measures start-up up to the first frame and nothing after it.
#include <QEvent>
#include <QObject>
#include <cstdio>
#include <cstdlib>

class FirstPaintExit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            // After the paint event has been delivered, not before it.
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::fflush(stdout);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};
