#pragma once

// A fresh application with its window on screen for every pop-up test, and a way to make a
// pending timer fire now instead of waiting for it.
#include "platform/Animation.h"
#include "platform/Application.h"
#include "platform/Window.h"
#include "support/UiTest.h"

#include <QTimer>
#include <QTimerEvent>
#include <gtest/gtest.h>
#include <memory>

class PopupTest : public testing::Test {
protected:
    void SetUp() override {
        Animation::setDurationScale(0);
        app = std::make_unique<Application>();
        window()->makeKeyAndVisible();
    }
    void TearDown() override { app.reset(); }

    Window* window() const { return app->window(); }
    QWidget* overlayLayer() const { return window()->overlayLayer(); }

    // The test's clock: the timer's moment has come.
    static void fire(QTimer* timer) {
        ASSERT_NE(timer, nullptr);
        ASSERT_TRUE(timer->isActive());
        QTimerEvent due(timer->timerId());
        QCoreApplication::sendEvent(timer, &due);
    }

    std::unique_ptr<Application> app;
};
