/*
 * Checks VLAlertView, a centred box with a title, an optional heading and a left and right button,
 * shown on the overlay layer. Left reports 0 and right reports 1. The handler runs while the alert
 * is still visible, and only for the first tap. After that the alert fades and deletes itself
 * unless setDeletesOnHide(false) was called.
 */
#include "ui/VLAlertView.h"

#include "PopupTest.h"
#include "ui/ParagraphLabel.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

using AlertView = PopupTest;

// Buttons are looked up by object name: leftButton or rightButton.
QPushButton* button(QWidget* alert, const char* name) {
    return ui_test::find<QPushButton>(alert, name);
}

struct AlertCase {
    const char* name;
    QString rightText;
    const char* tapped;
    int expected;
};

void PrintTo(const AlertCase& c, std::ostream* out) {
    *out << c.name;
}

class AlertAnswer : public AlertView, public testing::WithParamInterface<AlertCase> {};

TEST_P(AlertAnswer, ReportsTheTappedButtonOnceAndGoes) {
    const AlertCase c = GetParam();
    QPointer<VLAlertView> alert = new VLAlertView("确定退出登录？", "取消", c.rightText);
    std::vector<int> answers;
    // Checking visibility inside the handler proves the answer comes before the fade-out.
    alert->buttonClick = [&](int index) {
        answers.push_back(index);
        EXPECT_TRUE(alert->isVisible()) << "the answer comes before the fade-out";
    };
    alert->show();
    EXPECT_EQ(alert->parentWidget(), overlayLayer());
    EXPECT_TRUE(alert->isShown());

    ui_test::click(button(alert, c.tapped));
    EXPECT_EQ(answers, std::vector<int>{c.expected});
    EXPECT_TRUE(ui_test::waitFor([&] { return alert.isNull(); }));
}

// With an empty right text, the left button still reports 0.
INSTANTIATE_TEST_SUITE_P(Buttons, AlertAnswer,
                         testing::Values(AlertCase{"Left", "确定", "leftButton", 0},
                                         AlertCase{"Right", "确定", "rightButton", 1},
                                         AlertCase{"OnlyButton", "", "leftButton", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlertView, AnEmptyRightTextGivesOneWideButton) {
    auto* alert = new VLAlertView("您有未支付订单，暂不能下单", "知道了", "");
    alert->show();
    // An empty right text hides both the right button and the dividing lineHLabel, and the left
    // button takes the full 270 width.
    EXPECT_FALSE(button(alert, "rightButton")->isVisibleTo(alert));
    EXPECT_FALSE(ui_test::find<QLabel>(alert, "lineHLabel")->isVisibleTo(alert));
    EXPECT_EQ(button(alert, "leftButton")->width(), 270);
    EXPECT_EQ(alert->contentView()->width(), 270);

    auto* two = new VLAlertView("切换小区会清空当前购物车", "取消", "继续");
    two->show();
    EXPECT_TRUE(button(two, "rightButton")->isVisible());
    // Two buttons plus a 1 pixel divider fill the same 270: left + right + 1.
    EXPECT_EQ(button(two, "leftButton")->width() + button(two, "rightButton")->width() + 1, 270);
    EXPECT_EQ(button(two, "rightButton")->text(), "继续");
}

TEST_F(AlertView, TheBoxStandsInTheMiddleWithTheWholeTitle) {
    auto* alert = new VLAlertView("确定退出登录？", "取消", "确定");
    alert->show();
    const QRect box = alert->contentView()->geometry();
    // The box centre must lie within one pixel of the 375 by 667 window centre.
    EXPECT_NEAR(box.x() + box.width() / 2.0, 375 / 2.0, 1);
    EXPECT_NEAR(box.y() + box.height() / 2.0, 667 / 2.0, 1);
    auto* title = ui_test::find<ParagraphLabel>(alert, "titleLabel");
    EXPECT_EQ(title->text(), "确定退出登录？");
    // A long title wraps to more than two lines of the font height, and the box grows to fit.
    alert->setTitle("第一行很长很长很长很长很长很长很长很长很长很长很长的问题文字");
    EXPECT_GT(title->height(), QFontMetrics(title->font()).height() * 2) << "two lines with spacing between";
    EXPECT_GT(alert->contentView()->height(), box.height());
}

TEST_F(AlertView, AHeadingStandsAboveTheTextInTheSameBox) {
    auto* alert = new VLAlertView("您的聊天账号已在其他设备登录", "知道了", "");
    alert->show();
    auto* heading = ui_test::find<QLabel>(alert, "headingLabel");
    auto* text = ui_test::find<ParagraphLabel>(alert, "titleLabel");
    EXPECT_FALSE(heading->isVisibleTo(alert)) << "none unless set";
    // Kept to check that clearing the heading gives back exactly the plain layout.
    const int plainHeight = alert->contentView()->height();

    alert->setHeading("提示");
    EXPECT_TRUE(heading->isVisibleTo(alert));
    EXPECT_EQ(heading->text(), "提示");
    EXPECT_TRUE(heading->font().bold());
    // The stacking order is heading above title above buttons, with no overlap.
    EXPECT_LT(heading->geometry().bottom(), text->geometry().top());
    EXPECT_LT(text->geometry().bottom(), button(alert, "leftButton")->geometry().top());
    EXPECT_GT(alert->contentView()->height(), plainHeight);
    EXPECT_EQ(alert->contentView()->width(), 270);

    alert->setHeading("");
    EXPECT_FALSE(heading->isVisibleTo(alert));
    EXPECT_EQ(alert->contentView()->height(), plainHeight);
}

TEST_F(AlertView, WithoutABlockEitherButtonStillCloses) {
    QPointer<VLAlertView> alert = new VLAlertView("确定退出登录？", "取消", "确定");
    alert->show();
    ui_test::click(button(alert, "rightButton"));
    EXPECT_TRUE(ui_test::waitFor([&] { return alert.isNull(); }));
}

TEST_F(AlertView, AQuickSecondTapIsNotReported) {
    // Full-length animations keep the alert on screen, so the repeated taps reach it while it
    // fades; only the first counts.
    Animation::setDurationScale(1);
    QPointer<VLAlertView> alert = new VLAlertView("确定退出登录？", "取消", "确定");
    int answers = 0;
    alert->buttonClick = [&](int) { ++answers; };
    alert->show();
    ASSERT_TRUE(ui_test::waitFor([&] { return alert->isShown(); }));
    QPushButton* right = button(alert, "rightButton");
    right->click();
    right->click();
    ui_test::click(right);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(ui_test::waitFor([&] { return alert.isNull(); }));
}

TEST_F(AlertView, AKeptAlertAsksAgain) {
    // The alert lives on the stack, so it must not delete itself on hide; setDeletesOnHide(false)
    // keeps it reusable for a second show.
    VLAlertView alert("切换小区会清空当前购物车", "取消", "继续");
    alert.setDeletesOnHide(false);
    std::vector<int> answers;
    alert.setButtonClick([&](int index) { answers.push_back(index); });
    for (const char* tapped : {"leftButton", "rightButton"}) {
        alert.show();
        ASSERT_TRUE(alert.isShown());
        ui_test::click(button(&alert, tapped));
        ui_test::settle();
        EXPECT_FALSE(alert.isVisible());
    }
    EXPECT_EQ(answers, (std::vector<int>{0, 1}));
}

} // namespace
