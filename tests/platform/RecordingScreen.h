#pragma once

// A screen that writes each lifecycle call, with its name, into a log that a test shares between
// screens, so the order across screens can be checked.
#include "platform/Application.h"
#include "platform/ViewController.h"
#include "platform/Window.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Standard strings, so that a failure prints the steps readably.
using Steps = std::vector<std::string>;

class RecordingScreen : public ViewController {
public:
    RecordingScreen(const QString& name, QStringList* log) : m_name(name), m_log(log) { setObjectName(name); }
    int loads = 0;

protected:
    void viewDidLoad() override {
        ++loads;
        add("load");
    }
    void viewWillAppear(bool) override { add("willAppear"); }
    void viewDidAppear(bool) override { add("didAppear"); }
    void viewWillDisappear(bool) override { add("willDisappear"); }
    void viewDidDisappear(bool) override { add("didDisappear"); }

private:
    void add(const QString& what) { m_log->append(m_name + "." + what); }
    QString m_name;
    QStringList* m_log;
};

// A fresh application with its window on screen for every test.
class ScreenTest : public testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<Application>();
        window()->makeKeyAndVisible();
    }
    void TearDown() override { app.reset(); }

    Window* window() const { return app->window(); }
    RecordingScreen* screen(const QString& name) { return new RecordingScreen(name, &log); }
    // The log since the last call.
    Steps take() {
        Steps out;
        for (const auto& step : log)
            out.push_back(step.toStdString());
        log.clear();
        return out;
    }

    std::unique_ptr<Application> app;
    QStringList log;
};
