#pragma once

// Helpers to click, type and wait in widget tests. Qt's QVERIFY/QCOMPARE macros report nothing
// inside a GoogleTest test, so every check here is a GoogleTest assertion.
#include "ui/VLProgressHUD.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace ui_test {

// What the shared HUD shows; nothing while it is hidden.
inline QString hudText() {
    VLProgressHUD* hud = VLProgressHUD::sharedHUD();
    return hud->isShowing() ? hud->labelText() : QString();
}

// Processes events until the condition holds or the time-out passes.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// Lets queued calls and zero-length timers run.
inline void settle(int rounds = 3) {
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

inline void click(QWidget* widget, QPoint at = {}) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
    settle();
}

inline void typeText(QWidget* widget, const QString& text) {
    ASSERT_NE(widget, nullptr);
    widget->setFocus();
    QTest::keyClicks(widget, text);
    settle();
}

template <typename T>
T* find(QObject* root, const QString& objectName) {
    return root ? root->findChild<T*>(objectName) : nullptr;
}

} // namespace ui_test
