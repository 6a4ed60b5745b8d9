#pragma once

// Mouse gestures on list widgets: a drag is a press, a few moves and a release, as a finger would do.
#include <QPoint>
#include <QTest>
#include <QWidget>

namespace gestures {

inline void drag(QWidget* widget, QPoint from, QPoint to, int steps = 6) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(widget, from + (to - from) * i / steps);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
}

inline void wheel(QWidget* widget, QPoint at, int angleY, int angleX = 0) {
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(angleX, angleY), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

} // namespace gestures
