#pragma once

// Mouse gestures on list widgets: a drag is a press, a few moves and a release, as a finger would do.
#include "platform/RefreshHeader.h"
#include "platform/ScrollView.h"

#include <QApplication>
#include <QPoint>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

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

// A wheel turned under a real pointer standing at `at` on `widget`, as the system sends it: it
// goes to the widget under the pointer and climbs through the parents that ignore it. `angle` is
// in eighths of a degree, 120 a notch; a notch down the page is (0, -120).
inline void pointerWheel(QWidget* widget, QPoint at, QPoint angle) {
    QWidget* window = widget->window();
    const QPoint global = widget->mapToGlobal(at);
    QWidget* under = window->childAt(window->mapFromGlobal(global));
    if (!under)
        under = window;
    QWheelEvent event(under->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(), angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(under, &event);
}

// A finger on the screen, as a real pointer sends its events: each goes to the window, and Qt
// hands it to the widget under the pointer; the widget the press went to keeps the moves and the
// release (the grab Qt applies), and each event climbs through the parents that ignore it. Where
// it goes down is given in a widget's coordinates; from then on it moves on the screen, whatever
// moves under it.
class Finger {
public:
    Finger(QWidget* widget, QPoint at)
        : m_window(widget->window()->windowHandle()), m_at(m_window->mapFromGlobal(widget->mapToGlobal(at))) {
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, m_at);
    }
    Finger(const Finger&) = delete;
    Finger& operator=(const Finger&) = delete;
    ~Finger() {
        if (m_down)
            lift();
    }

    // Moves by `by` on the screen in `steps` even steps.
    void move(QPoint by, int steps = 6) {
        const QPoint from = m_at;
        for (int i = 1; i <= steps; ++i) {
            m_at = from + by * i / steps;
            QTest::mouseMove(m_window, m_at);
        }
    }
    void lift() {
        m_down = false;
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, m_at);
    }

private:
    QWindow* m_window;
    QPoint m_at;
    bool m_down = true;
};

// A whole drag by `by` from `at` on `widget`, or a tap when `by` is null.
inline void pointerDrag(QWidget* widget, QPoint at, QPoint by) {
    Finger finger(widget, at);
    if (!by.isNull())
        finger.move(by);
    finger.lift();
}

inline void pointerTap(QWidget* widget, QPoint at) {
    pointerDrag(widget, at, {});
}

// A page longer than the phone's screen with a pull-to-refresh header that counts its refreshes,
// as the home screen's is; strips go into its content view.
inline void makeLongPage(ScrollView& page, int& refreshes) {
    page.resize(375, 667);
    page.setContentSize({375, 2000});
    page.setRefreshHeader(new RefreshHeader([&refreshes] { ++refreshes; }));
}

} // namespace gestures
