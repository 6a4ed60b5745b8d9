/*
 * Checks the shared KeyboardManager when it is enabled with resign-on-touch-outside. A click
 * outside any field ends editing, while clicks inside a field or into another field keep or move
 * focus. While the manager is disabled, it does nothing.
 */
#include "platform/KeyboardManager.h"

#include "RecordingScreen.h"
#include "support/UiTest.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

class Keyboard : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        auto* page = new ViewController;
        name = new QLineEdit(page);
        name->setGeometry(10, 10, 200, 30);
        phone = new QLineEdit(page);
        phone->setGeometry(10, 50, 200, 30);
        remark = new QTextEdit(page);
        remark->setGeometry(10, 90, 200, 80);
        label = new QLabel("地址", page);
        // The label sits well below the fields, so a click on it lands outside every one.
        label->setGeometry(10, 300, 200, 30);
        window()->setRootViewController(page);
        window()->activateWindow();
        // Clicks only move focus in an active window, so the test waits for activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    }
    void TearDown() override {
        // The manager is a shared instance, so it is switched off to keep one test's setting from
        // reaching the next.
        KeyboardManager::sharedManager().setEnable(false);
        ScreenTest::TearDown();
    }
    QLineEdit* name = nullptr;
    QLineEdit* phone = nullptr;
    QTextEdit* remark = nullptr;
    QLabel* label = nullptr;
};

TEST_F(Keyboard, AClickOutsideTheFieldEndsEditing) {
    auto& manager = KeyboardManager::sharedManager();
    manager.setEnable(true);
    manager.setShouldResignOnTouchOutside(true);
    QSignalSpy finished(name, &QLineEdit::editingFinished);

    ui_test::click(name);
    ASSERT_TRUE(name->hasFocus());
    ui_test::typeText(name, "Li");
    ui_test::click(name);
    EXPECT_TRUE(name->hasFocus()) << "a click inside keeps editing";

    ui_test::click(label);
    EXPECT_FALSE(name->hasFocus());
    EXPECT_EQ(finished.count(), 1);

    // A QTextEdit takes mouse clicks on its viewport, so the click goes there.
    ui_test::click(remark->viewport());
    EXPECT_TRUE(remark->hasFocus());
    ui_test::click(phone);
    EXPECT_TRUE(phone->hasFocus()) << "a click into another field moves there";
}

TEST_F(Keyboard, WhileDisabledTheFieldKeepsEditing) {
    auto& manager = KeyboardManager::sharedManager();
    manager.setShouldResignOnTouchOutside(true);
    manager.setEnable(false);
    ui_test::click(name);
    ui_test::click(label);
    EXPECT_TRUE(name->hasFocus());
}

} // namespace
