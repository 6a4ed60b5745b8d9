/*
 * Checks VLProgressHUD's static API, which drives one shared overlay instance. showLoadingText
 * shows an indeterminate spinner with no timed hide. The success, failure and text forms switch
 * the mode and start a timer named hideTimer. Hiding takes the overlay out of its parent widget.
 * Tests find that timer by object name and fire it directly instead of waiting.
 */
#include "ui/VLProgressHUD.h"

#include "PopupTest.h"
#include "platform/ActivityIndicatorView.h"

#include <QLabel>

namespace {

using ProgressHUD = PopupTest;

// The timer is a child of the shared HUD, found by its object name.
QTimer* hideTimer() {
    return ui_test::find<QTimer>(VLProgressHUD::sharedHUD(), "hideTimer");
}

// Whether the spinner is on screen, once the window has caught up with the show.
bool spinnerShown() {
    ui_test::settle();
    return VLProgressHUD::sharedHUD()->findChild<ActivityIndicatorView*>()->isVisible();
}

// Both checks are needed, since hiding detaches the HUD from its parent.
bool onScreen(const QWidget* hud) {
    return hud->parentWidget() && hud->isVisible();
}

TEST_F(ProgressHUD, LoadingStaysUntilHidden) {
    VLProgressHUD::showLoadingText("加载中...");
    VLProgressHUD* hud = VLProgressHUD::sharedHUD();
    EXPECT_EQ(hud->parentWidget(), overlayLayer());
    // The HUD covers the whole overlay layer, and its inner box is at least 100 by 100.
    EXPECT_EQ(hud->geometry(), overlayLayer()->rect());
    EXPECT_TRUE(onScreen(hud));
    EXPECT_EQ(hud->mode(), ProgressOverlay::Mode::Indeterminate);
    EXPECT_EQ(hud->labelText(), "加载中...");
    EXPECT_TRUE(spinnerShown());
    EXPECT_GE(hud->box()->width(), 100);
    EXPECT_GE(hud->box()->height(), 100);
    // Loading has no timed hide; it stays until hide() is called.
    EXPECT_FALSE(hideTimer()->isActive());

    VLProgressHUD::hide();
    EXPECT_FALSE(onScreen(hud));
    EXPECT_EQ(hud->parentWidget(), nullptr) << "it leaves the window when it hides";
}

TEST_F(ProgressHUD, HidingWhatWasNeverShownMakesNoOverlay) {
    // hide() before any show must not leave a HUD inside the overlay layer.
    VLProgressHUD::hide();
    EXPECT_EQ(overlayLayer()->findChild<VLProgressHUD*>(), nullptr);

    VLProgressHUD::showLoadingText("加载中...");
    EXPECT_TRUE(onScreen(VLProgressHUD::sharedHUD()));
    VLProgressHUD::hide();
    EXPECT_FALSE(onScreen(VLProgressHUD::sharedHUD()));
}

// show is one of the static show functions; hideAfterMs is the interval the hide timer should
// have.
struct TimedForm {
    const char* name;
    void (*show)(const QString&);
    ProgressOverlay::Mode mode;
    int hideAfterMs;
};

void PrintTo(const TimedForm& c, std::ostream* out) {
    *out << c.name;
}

class TimedHUD : public ProgressHUD, public testing::WithParamInterface<TimedForm> {};

TEST_P(TimedHUD, ReplacesTheLoadingOverlayAndHidesWhenItsTimeComes) {
    const TimedForm form = GetParam();
    VLProgressHUD::showLoadingText("保存中...");
    VLProgressHUD* hud = VLProgressHUD::sharedHUD();

    form.show("好了");
    EXPECT_EQ(VLProgressHUD::sharedHUD(), hud) << "one shared overlay";
    EXPECT_EQ(hud->mode(), form.mode);
    EXPECT_EQ(hud->labelText(), "好了");
    EXPECT_FALSE(spinnerShown());
    EXPECT_EQ(hideTimer()->interval(), form.hideAfterMs);

    // Firing the timer at once tests the hide without waiting the full interval.
    fire(hideTimer());
    EXPECT_FALSE(onScreen(hud));
}

// Success and text hide after 500 ms, failure after 1000 ms.
INSTANTIATE_TEST_SUITE_P(Forms, TimedHUD,
                         testing::Values(TimedForm{"Success", &VLProgressHUD::showSuccessText,
                                                   ProgressOverlay::Mode::CustomView, 500},
                                         TimedForm{"Failure", &VLProgressHUD::showFailureText,
                                                   ProgressOverlay::Mode::CustomView, 1000},
                                         TimedForm{"Text", &VLProgressHUD::showText,
                                                   ProgressOverlay::Mode::Text, 500}),
                         [](const auto& info) { return std::string(info.param.name); });

// A loading show after a timed form stops the timer, so the pending hide cannot remove the
// spinner.
TEST_F(ProgressHUD, ANewShowCancelsTheTimedHideOfTheOneBefore) {
    VLProgressHUD::showSuccessText("保存成功");
    ASSERT_TRUE(hideTimer()->isActive());
    VLProgressHUD::showLoadingText("加载中...");
    EXPECT_FALSE(hideTimer()->isActive());
    ui_test::settle();
    EXPECT_TRUE(onScreen(VLProgressHUD::sharedHUD()));
    EXPECT_TRUE(spinnerShown());
}

TEST_F(ProgressHUD, TheStatusFormsShowTheirPictures) {
    VLProgressHUD::showFailureText("删除失败");
    // The failure form's custom view is a QLabel with a pixmap.
    auto* picture = qobject_cast<QLabel*>(VLProgressHUD::sharedHUD()->customView());
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull());
    ui_test::settle();
    EXPECT_TRUE(picture->isVisible());
}

TEST_F(ProgressHUD, ATextToastIsAFortyPointBoxWithoutSpinner) {
    VLProgressHUD::showLoadingText("加载中...");
    VLProgressHUD::showText("请输入手机号码");
    VLProgressHUD* hud = VLProgressHUD::sharedHUD();
    ui_test::settle();
    // The text toast's box is 40 high and narrower than the 375 window, with no minimum size and
    // no spinner.
    EXPECT_EQ(hud->box()->height(), 40);
    EXPECT_LT(hud->box()->width(), 375);
    EXPECT_EQ(hud->minSize(), QSize());
    EXPECT_FALSE(spinnerShown());
    EXPECT_EQ(ui_test::find<QLabel>(hud, "label")->text(), "请输入手机号码");
}

TEST_F(ProgressHUD, ShowsOnAGivenView) {
    QWidget* page = new QWidget(window());
    page->setGeometry(0, 64, 375, 300);
    page->show();
    // Given a view, the HUD becomes its child and fills it in the page's own coordinates, (0, 0,
    // 375, 300), even though the page sits 64 pixels down.
    VLProgressHUD::showLoadingText("加载中...", page);
    EXPECT_EQ(VLProgressHUD::sharedHUD()->parentWidget(), page);
    EXPECT_EQ(VLProgressHUD::sharedHUD()->geometry(), QRect(0, 0, 375, 300));
    VLProgressHUD::hide();
}

} // namespace
