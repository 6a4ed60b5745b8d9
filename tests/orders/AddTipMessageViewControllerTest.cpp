/*
 * Tests the remark page, AddTipMessageViewController, inside a real Application window. The
 * fixture's open builds a fresh Application with a plain root controller under a
 * VLNavigationController, optionally preloads text, installs a block that counts calls and keeps
 * the handed-back text, then pushes the page and waits until it is the visible top controller.
 * TearDown destroys the Application. The tests drive the field with clicks, key presses,
 * plain-text inserts and input method events, then read the counter label, the placeholder label
 * and the shared HUD's text. The counter is expected to show 100 minus the field's length in
 * UTF-16 units.
 */
#include "orders/AddTipMessageViewController.h"

#include "app/VLNavigationController.h"
#include "platform/Application.h"
#include "platform/Window.h"
#include "support/UiTest.h"
#include "ui/VLProgressHUD.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// The order page stands under the remark page, so "确定" and back have somewhere to go.
class RemarkPage : public testing::Test {
protected:
    // Every test must call this first: it creates the Application that TearDown destroys, and
    // every helper below reads nav or page.
    void open(const QString& content = {}) {
        app = std::make_unique<Application>();
        root = new ViewController;
        nav = new VLNavigationController(root);
        app->window()->setRootViewController(nav);
        app->window()->makeKeyAndVisible();
        page = new AddTipMessageViewController;
        if (!content.isEmpty())
            page->setContent(content);
        page->setBlock([this](const QString& text) {
            ++calls;
            handedBack = text;
        });
        nav->pushViewController(page, true);
        ASSERT_TRUE(
            ui_test::waitFor([&] { return nav->topViewController() == page.data() && page->isVisible(); }));
    }
    void TearDown() override { app.reset(); }

    // Bar buttons are found by object name: "rightBarButton" confirms and "leftBarButton" goes
    // back.
    void clickBar(const char* name) { ui_test::click(nav->navigationBar()->findChild<QToolButton*>(name)); }
    bool backAtOrder() {
        return ui_test::waitFor([&] { return nav->topViewController() == root; });
    }
    QString counter() const { return page->wordCountLabel()->text(); }
    QString text() const { return page->textView()->toPlainText(); }
    static QString hudText() { return VLProgressHUD::sharedHUD()->labelText(); }

    std::unique_ptr<Application> app;
    ViewController* root = nullptr;
    VLNavigationController* nav = nullptr;
    // A QPointer becomes null if the page is deleted after it is popped, so later checks never
    // read a freed object.
    QPointer<AddTipMessageViewController> page;
    int calls = 0;
    // It stays empty unless the block runs, which tells "never called" apart from "called with an
    // empty string".
    std::optional<QString> handedBack;
};

TEST_F(RemarkPage, ANewRemarkShowsThePlaceholderUntilTheFieldIsTapped) {
    open();
    // As in the running app, the page stands in the active window: the field waits for a tap.
    app->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->window()));
    ui_test::settle();
    EXPECT_EQ(page->title(), "添加备注");
    EXPECT_FALSE(page->textView()->hasFocus());
    EXPECT_TRUE(page->tipLabel()->isVisible());
    EXPECT_EQ(page->tipLabel()->text(), "请输入您的备注信息");
    // With an empty field, the counter shows all 100 characters left.
    EXPECT_EQ(counter(), "100");

    ui_test::click(page->textView()->viewport());
    EXPECT_TRUE(page->textView()->hasFocus());
    EXPECT_FALSE(page->tipLabel()->isVisible());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ice"));
    EXPECT_EQ(text(), "ice");
    // Three characters are typed, so 100 - 3 = 97.
    EXPECT_EQ(counter(), "97");

    // A tap on the page ends editing, and the hint does not come back over an emptied field.
    page->textView()->clear();
    ui_test::click(page, {page->width() / 2, page->height() - 20});
    EXPECT_FALSE(page->textView()->hasFocus());
    EXPECT_FALSE(page->tipLabel()->isVisible());
    // The counter line is the field too: a tap there gives it the focus back.
    ui_test::click(page->textView(), {20, page->textView()->height() - 8});
    EXPECT_TRUE(page->textView()->hasFocus());
}

TEST_F(RemarkPage, AnExistingRemarkIsShownWithWhatIsLeftAndTypingCountsDown) {
    open("不要辣");
    EXPECT_EQ(text(), "不要辣");
    EXPECT_FALSE(page->tipLabel()->isVisible());
    // "不要辣" is three characters, which leaves 97.
    EXPECT_EQ(counter(), "97");

    // 97 more characters fill the field to exactly 100, so the counter reaches 0 and the overflow
    // text is not shown.
    page->textView()->insertPlainText(QString(97, QChar(u'好')));
    EXPECT_EQ(counter(), "0");
    EXPECT_NE(hudText(), "超出字数范围");
}

// The text stands off the field's left edge, where the hint stood before the customer started.
TEST_F(RemarkPage, TheTextStartsWhereTheHintStood) {
    open("不要辣");
    QPlainTextEdit* field = page->textView();
    QTextCursor start(field->document());
    // cursorRect is in viewport coordinates, so it is mapped into the field before it is compared
    // with the label's position. The y values may differ by up to 2 pixels.
    const QPoint origin = field->viewport()->mapTo(field, field->cursorRect(start).topLeft());
    EXPECT_EQ(origin.x(), page->tipLabel()->x());
    EXPECT_NEAR(origin.y(), page->tipLabel()->y(), 2);
}

// kept is how many UTF-16 units of pasted must remain, and counter is the expected label text,
// which is 100 minus kept.
struct Overflow {
    const char* name;
    QString pasted;
    int kept;
    const char* counter;
};

class RemarkOverflow : public RemarkPage, public testing::WithParamInterface<Overflow> {};

TEST_P(RemarkOverflow, IsCutWithAFailureText) {
    open();
    page->textView()->setFocus();
    page->textView()->insertPlainText(GetParam().pasted);
    EXPECT_EQ(hudText(), "超出字数范围");
    EXPECT_EQ(text(), GetParam().pasted.left(GetParam().kept));
    EXPECT_EQ(counter(), GetParam().counter);
}

// Each case is traced in UTF-16 units. With 99 'a', an emoji of two units would end at 101, so the
// cut keeps only the 99 'a' and 1 is left. With 98 'a', the emoji ends exactly at 100 and is kept.
// A flag is four units after 98 'a', which would end at 102, so 98 are kept and 2 are left. The
// family is eight units after 97 'a', so 97 are kept and 3 are left.
INSTANTIATE_TEST_SUITE_P(
    Pastes, RemarkOverflow,
    testing::Values(
        Overflow{"OneHundredAndFifty", QString(150, QChar(u'备')), 100, "0"},
        // A pair across the cut goes whole, so no half character is sent.
        Overflow{"EmojiAcrossTheCut", QString(99, QChar('a')) + QString::fromUtf8("😀尾巴"), 99, "1"},
        Overflow{"EmojiBeforeTheCut", QString(98, QChar('a')) + QString::fromUtf8("😀尾巴"), 100, "0"},
        // Whatever a reader sees as one character goes whole too.
        Overflow{"AccentAcrossTheCut", QString(99, QChar('a')) + QString::fromUtf8("e\u0301尾"), 99, "1"},
        Overflow{"FlagAcrossTheCut", QString(98, QChar('a')) + QString::fromUtf8("🇨🇳尾"), 98, "2"},
        Overflow{"FamilyAcrossTheCut", QString(97, QChar('a')) + QString::fromUtf8("👨‍👩‍👧"), 97,
                 "3"},
        Overflow{"KeycapAcrossTheCut", QString(99, QChar('a')) + QString::fromUtf8("1️⃣尾"), 99, "1"}),
    [](const testing::TestParamInfo<Overflow>& info) { return std::string(info.param.name); });

TEST_F(RemarkPage, NothingIsCutWhileAnInputMethodComposesAndTheCutFollowsTheCommit) {
    open();
    page->textView()->setFocus();
    page->textView()->insertPlainText(QString(99, QChar(u'字')));

    // The preedit "nihao" is not part of the document text, and while it is shown the inserted
    // "xx" takes the field to 101 with no cut.
    QInputMethodEvent composing(QStringLiteral("nihao"), {});
    QCoreApplication::sendEvent(page->textView(), &composing);
    page->textView()->insertPlainText(QStringLiteral("xx"));
    EXPECT_EQ(text().size(), 101);
    EXPECT_NE(hudText(), "超出字数范围");

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你好"));
    QCoreApplication::sendEvent(page->textView(), &commit);
    // The commit triggers the cut back to 100. Only the 99 characters and the first "x" remain:
    // neither the second "x" nor the committed "你好" is kept.
    EXPECT_EQ(text(), QString(99, QChar(u'字')) + "x");
    EXPECT_EQ(hudText(), "超出字数范围");
    EXPECT_EQ(counter(), "0");
}

TEST_F(RemarkPage, ConfirmHandsBackTheTextOnceAndCloses) {
    open("旧备注");
    page->textView()->clear();
    // The second click must not run the block again.
    clickBar("rightBarButton");
    clickBar("rightBarButton");
    ASSERT_TRUE(backAtOrder());
    EXPECT_EQ(calls, 1);
    // After the field is cleared, confirming hands back an empty string and not the old remark.
    EXPECT_EQ(handedBack, QString());
}

TEST_F(RemarkPage, BackClosesWithoutHandingAnythingBack) {
    open("旧备注");
    page->textView()->insertPlainText("，多放葱");
    clickBar("leftBarButton");
    ASSERT_TRUE(backAtOrder());
    // Back never runs the block, so the appended text is discarded.
    EXPECT_EQ(calls, 0);
}

} // namespace
