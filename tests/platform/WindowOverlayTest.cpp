#include "platform/WindowOverlay.h"

#include "RecordingScreen.h"
#include "platform/Animation.h"
#include "support/UiTest.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace {

// A pop-up with one button that reports its tap and closes the pop-up, like an alert's button.
class OneButtonPopup : public WindowOverlay {
public:
    explicit OneButtonPopup(Style style) : WindowOverlay(style) {
        setContentGeometry(style == Style::Fade ? QRect(50, 250, 275, 150) : QRect(0, 517, 375, 150));
        button = new QPushButton("知道了", contentView());
        button->setGeometry(0, 0, 100, 44);
        connect(button, &QPushButton::clicked, this, [this] {
            ++taps;
            dismiss();
        });
    }
    QPushButton* button;
    int taps = 0;
};

} // namespace

using WindowOverlayTest = ScreenTest;

TEST_F(WindowOverlayTest, CoversPresentedScreensThenHidesAndDeletesItselfWithCompletions) {
    auto* root = screen("root");
    window()->setRootViewController(root);
    auto* presented = screen("presented");
    root->presentViewController(presented, false);

    QPointer<OneButtonPopup> popup = new OneButtonPopup(WindowOverlay::Style::Fade);
    popup->setDimAlpha(0.5);
    bool shown = false;
    popup->showInWindow([&] { shown = true; });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(popup->isShown());
    EXPECT_EQ(popup->geometry(), window()->rect());
    EXPECT_EQ(window()->childAt(5, 5), popup.data());
    EXPECT_EQ(popup->contentView()->geometry(), QRect(50, 250, 275, 150));
    const QImage shot = window()->grab().toImage();
    EXPECT_NEAR(qAlpha(shot.pixel(5, 5)), 255, 1);
    EXPECT_NEAR(qGray(shot.pixel(5, 5)), int(255 * 0.5), 3) << "white screen under half black";

    bool hidden = false;
    popup->dismiss([&] { hidden = true; });
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(ui_test::waitFor([&] { return popup.isNull(); }));
    ui_test::settle();
    EXPECT_EQ(window()->childAt(5, 5), presented);
}

TEST_F(WindowOverlayTest, TakesNoTapsWhileItMovesSoADoubleTapReportsOnce) {
    window()->setRootViewController(screen("root"));
    Animation::setDurationScale(1);
    QPointer<OneButtonPopup> popup = new OneButtonPopup(WindowOverlay::Style::Fade);
    popup->setShowDuration(200);
    popup->setHideDuration(200);
    popup->showInWindow();

    ui_test::click(popup->button);
    EXPECT_EQ(popup->taps, 0) << "tapped while it fades in";
    ASSERT_TRUE(ui_test::waitFor([&] { return popup->isShown(); }));

    ui_test::click(popup->button);
    ASSERT_FALSE(popup.isNull());
    EXPECT_TRUE(popup->isAnimating());
    ui_test::click(popup->button);
    ASSERT_FALSE(popup.isNull());
    EXPECT_EQ(popup->taps, 1);
    EXPECT_TRUE(ui_test::waitFor([&] { return popup.isNull(); }));
}

TEST_F(WindowOverlayTest, ASheetSlidesUpFromBelowTheBottomEdgeAndBackDown) {
    window()->setRootViewController(screen("root"));
    Animation::setDurationScale(1);
    QPointer<OneButtonPopup> sheet = new OneButtonPopup(WindowOverlay::Style::SlideFromBottom);
    sheet->setShowDuration(200);
    bool shown = false;
    sheet->showInWindow([&] { shown = true; });
    EXPECT_GT(sheet->contentView()->y(), 517);
    ASSERT_TRUE(ui_test::waitFor([&] { return shown; }));
    EXPECT_EQ(sheet->contentView()->geometry(), QRect(0, 517, 375, 150));

    Animation::setDurationScale(0);
    sheet->dismiss();
    EXPECT_GE(sheet->contentView()->y(), 667);
    EXPECT_TRUE(ui_test::waitFor([&] { return sheet.isNull(); }));
}

TEST_F(WindowOverlayTest, AnOverlayThatStaysCanBeShownAgain) {
    window()->setRootViewController(screen("root"));
    auto popup = std::make_unique<OneButtonPopup>(WindowOverlay::Style::Fade);
    popup->setDeletesOnHide(false);
    popup->showInWindow();
    ui_test::click(popup->button);
    ui_test::settle();
    EXPECT_EQ(popup->taps, 1);
    EXPECT_FALSE(window()->overlayLayer()->isVisible());
    popup->showInWindow();
    EXPECT_TRUE(popup->isShown());
    ui_test::click(popup->button);
    EXPECT_EQ(popup->taps, 2);
}

// A pop-up that is made but not shown (the progress HUD is made on its first use, a hide included)
// sits in the overlay layer hidden; the screen below must still take taps, through the window as a
// real tap reaches it.
TEST_F(WindowOverlayTest, OnlyAShownOverlayTakesTheTapsOfTheScreenBelow) {
    auto* root = screen("root");
    window()->setRootViewController(root);
    auto* button = new QPushButton("下一步", root);
    button->setGeometry(100, 600, 175, 44);
    button->show();
    int taps = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++taps; });
    auto tapButton = [&] {
        const QPoint at = button->mapTo(window(), button->rect().center());
        QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, at);
        ui_test::settle();
    };

    auto* hidden = new QWidget(window()->overlayLayer());
    hidden->setGeometry(window()->rect());
    ui_test::settle();
    tapButton();
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(window()->overlayLayer()->isVisible());

    hidden->show();
    ui_test::settle();
    EXPECT_TRUE(window()->overlayLayer()->isVisible());
    tapButton();
    EXPECT_EQ(taps, 1) << "a shown overlay covers the screen";

    hidden->hide();
    ui_test::settle();
    tapButton();
    EXPECT_EQ(taps, 2);
    delete hidden;
}

// A scroll area makes its viewport in its own constructor, after the layer has heard of the new
// child: the layer must not come up before the overlay is whole, or the viewport stays hidden and
// the overlay shows an empty page.
TEST_F(WindowOverlayTest, AnOverlayShowsWhatItsConstructorMade) {
    window()->setRootViewController(screen("root"));
    auto* overlay = new QScrollArea(window()->overlayLayer());
    overlay->setGeometry(window()->rect());
    auto* page = new QWidget;
    auto* text = new QLabel("公告", page);
    overlay->setWidget(page);
    overlay->show();
    ui_test::settle();
    EXPECT_TRUE(window()->overlayLayer()->isVisible());
    EXPECT_TRUE(overlay->viewport()->isVisible());
    EXPECT_TRUE(text->isVisible());

    // One made and never shown stays out of the way when another comes up.
    auto* unshown = new QWidget(window()->overlayLayer());
    auto* other = new QWidget(window()->overlayLayer());
    other->show();
    ui_test::settle();
    EXPECT_FALSE(unshown->isVisible());
    EXPECT_TRUE(other->isVisible());
    delete overlay;
}
