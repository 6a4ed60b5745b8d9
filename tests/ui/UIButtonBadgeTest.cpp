/*
 * Checks the badge that free functions attach to a QPushButton. setBadgeValue creates the
 * BadgeLabel or updates it, and badge() finds it again. The other setters change its minimum size,
 * origin, colours and font. The fixture sets the animation duration scale to zero, so bounces and
 * shrink-aways finish at once. Tests that need the animations running set the scale back to 1 and
 * poll with ui_test::waitFor. Expected frames are built from textSize, which measures text in a 12
 * pixel font.
 */
#include "ui/UIButtonBadge.h"

#include "platform/Animation.h"
#include "support/UiTest.h"
#include "ui/BadgeLabel.h"

#include <QFontMetricsF>
#include <QPointer>
#include <QPushButton>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class ButtonBadge : public testing::Test {
protected:
    void SetUp() override {
        // Scale zero makes every animation end at once; TearDown puts back 1 so later tests get
        // normal timing.
        Animation::setDurationScale(0);
        button.resize(24, 24);
    }
    void TearDown() override { Animation::setDurationScale(1); }

    // The badge that stands after any shrink-away has finished.
    BadgeLabel* settledBadge() {
        ui_test::settle();
        return badge(&button);
    }

    // Rounds the measured width and height up to whole pixels, so the expected frames can be
    // compared exactly with QRectF equality.
    static QSizeF textSize(const QString& text) {
        QFont font;
        font.setPixelSize(12);
        const QSizeF size = QFontMetricsF(font).size(Qt::TextSingleLine, text);
        return {std::ceil(size.width()), std::ceil(size.height())};
    }

    QPushButton button;
};

TEST_F(ButtonBadge, MessageButtonSettingsGiveASmallDot) {
    setBadgeValue(&button, "");
    setBadgeMinSize(&button, 3);
    setBadgeOriginY(&button, 0);
    setBadgeOriginX(&button, 14);
    setBadgeBGColor(&button, Qt::red);

    // An empty value with minimum size 3 gives a 3 + 6 = 9 pixel square at the origin (14, 0),
    // with a corner radius of half that, 4.5.
    BadgeLabel* dot = badge(&button);
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->frame(), QRectF(14, 0, 9, 9));
    EXPECT_EQ(dot->geometry(), QRect(14, 0, 9, 9));
    EXPECT_DOUBLE_EQ(dot->cornerRadius(), 4.5);
    EXPECT_EQ(dot->backgroundColor(), QColor(Qt::red));
}

TEST_F(ButtonBadge, DefaultsMakeACircleForOneDigitAndAPillForMore) {
    setBadgeValue(&button, "7");
    BadgeLabel* label = badge(&button);
    ASSERT_NE(label, nullptr);
    // The height is the text height but never below 8, and the frame adds 6 to each side; if "7"
    // measured 14 high, the frame would be 20 by 20 at the default origin (17, -4) with radius 10.
    const double h = qMax(textSize("7").height(), 8.0);
    EXPECT_EQ(label->frame(), QRectF(24 - 7, -4, h + 6, h + 6));
    EXPECT_DOUBLE_EQ(label->cornerRadius(), (h + 6) / 2);
    EXPECT_EQ(label->text(), "7");
    EXPECT_EQ(label->backgroundColor(), QColor(Qt::red));
    EXPECT_EQ(label->textColor(), QColor(Qt::white));

    // Wider text sets the width to text width + 6 while the height stays at h + 6, so the circle
    // becomes a pill.
    setBadgeValue(&button, "128");
    const QSizeF wide = textSize("128");
    ASSERT_GT(wide.width(), h);
    EXPECT_EQ(label->frame(), QRectF(24 - 7, -4, wide.width() + 6, h + 6));
    EXPECT_EQ(badge(&button), label) << "a new value keeps the badge";
}

TEST_F(ButtonBadge, BouncesOnlyWhenTheValueChanges) {
    // Full-length animations here, so a bounce would still be running when scale() is read.
    Animation::setDurationScale(1);
    setBadgeValue(&button, "1");
    BadgeLabel* label = badge(&button);
    ASSERT_NE(label, nullptr);
    EXPECT_DOUBLE_EQ(label->scale(), 1.0) << "the first value appears without a bounce";

    const QRectF before = label->frame();
    QFont large;
    large.setPixelSize(30);
    setBadgeFont(&button, large);
    // A font change alone keeps the old frame; the next setBadgeValue recomputes it with the 30
    // pixel font, even though an unchanged value does not bounce.
    EXPECT_EQ(label->frame(), before) << "a font alone does not resize the badge";
    setBadgeValue(&button, "1");
    EXPECT_DOUBLE_EQ(label->scale(), 1.0) << "the same value does not bounce";
    EXPECT_GT(label->frame().height(), before.height()) << "but its frame is recomputed";

    setBadgeValue(&button, "2");
    EXPECT_DOUBLE_EQ(label->scale(), 1.5) << "a new value starts the bounce at one and a half";
    EXPECT_TRUE(ui_test::waitFor([&] { return label->scale() == 1.0; }));
}

TEST_F(ButtonBadge, ZeroIsShownOnAFreshButtonAndHiddenAfterwards) {
    // A first "0" on a fresh button shows a badge; a second "0" removes it and deletes the QLabel
    // child.
    setBadgeValue(&button, "0");
    ASSERT_NE(settledBadge(), nullptr);
    EXPECT_EQ(badge(&button)->text(), "0");

    setBadgeValue(&button, "0");
    EXPECT_EQ(settledBadge(), nullptr);
    EXPECT_TRUE(ui_test::waitFor([&] { return button.findChildren<QLabel*>().isEmpty(); }))
        << "the label is gone, not only hidden";
}

TEST_F(ButtonBadge, ANewBadgeStartsFromTheDefaults) {
    // These settings come before any badge exists; creating the badge resets colour to red and
    // origin x to 24 - 7 = 17.
    setBadgeBGColor(&button, Qt::blue);
    setBadgeOriginX(&button, 3);
    setBadgeValue(&button, "5");
    ASSERT_NE(badge(&button), nullptr);
    EXPECT_EQ(badgeBGColor(&button), QColor(Qt::red)) << "settings made before the badge are overwritten";
    EXPECT_EQ(badgeOriginX(&button), 17);

    setBadgeBGColor(&button, Qt::blue);
    // A null QString removes the badge, so the next value builds a new one that again starts red.
    setBadgeValue(&button, QString());
    EXPECT_EQ(settledBadge(), nullptr);
    setBadgeValue(&button, "6");
    ASSERT_NE(badge(&button), nullptr);
    EXPECT_EQ(badge(&button)->backgroundColor(), QColor(Qt::red));
}

TEST_F(ButtonBadge, AValueSetWhileTheBadgeShrinksAwayIsShown) {
    // With full-length animations the old badge is still shrinking when "4" arrives; a separate
    // new badge is made, and the old one is deleted once its shrink ends.
    Animation::setDurationScale(1);
    setBadgeValue(&button, "3");
    QPointer<BadgeLabel> old = badge(&button);
    setBadgeValue(&button, QString());
    setBadgeValue(&button, "4");

    ASSERT_NE(badge(&button), nullptr);
    EXPECT_NE(badge(&button), old.data());
    EXPECT_TRUE(ui_test::waitFor([&] { return old.isNull(); }));
    ASSERT_NE(badge(&button), nullptr);
    EXPECT_EQ(badge(&button)->text(), "4");
}

TEST_F(ButtonBadge, StandsOverTheButtonsCornerAndFollowsTheButton) {
    QWidget bar;
    bar.resize(375, 44);
    bar.show();
    auto* message = new QPushButton(&bar);
    message->setGeometry(300, 10, 24, 24);
    message->show();
    setBadgeValue(message, "3");
    BadgeLabel* label = badge(message);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parentWidget(), &bar) << "beside the button, so the part over its edge is not cut off";
    // The frame is relative to the button, while the geometry is in the bar: (300 + 17, 10 - 4) =
    // (317, 6), and after the move (217, 6).
    EXPECT_EQ(label->frame().topLeft(), QPointF(17, -4));
    EXPECT_EQ(label->geometry().topLeft(), QPoint(317, 6));
    EXPECT_TRUE(label->isVisible());

    message->move(200, 10);
    EXPECT_EQ(label->geometry().topLeft(), QPoint(217, 6));
    message->hide();
    EXPECT_FALSE(label->isVisible());
    message->show();
    EXPECT_TRUE(label->isVisible());
    // Visibility follows the button's hide and show, except when the badge itself was hidden.
    label->hide();
    message->hide();
    message->show();
    EXPECT_FALSE(label->isVisible()) << "a badge its owner hid stays hidden";

    QPointer<BadgeLabel> gone = label;
    delete message;
    EXPECT_TRUE(ui_test::waitFor([&] { return gone.isNull(); }));
}

TEST_F(ButtonBadge, MovesBesideTheButtonWhenTheButtonIsPlaced) {
    // The button has no parent at first, so the badge goes inside it; once the button is placed in
    // the bar and shown, the badge moves to the bar at (340 + 14, 10 + 0) = (354, 10).
    auto* message = new QPushButton;
    message->resize(24, 24);
    setBadgeValue(message, "");
    setBadgeMinSize(message, 3);
    setBadgeOriginY(message, 0);
    setBadgeOriginX(message, 14);
    BadgeLabel* dot = badge(message);
    EXPECT_EQ(dot->parentWidget(), message);

    QWidget bar;
    bar.resize(375, 44);
    message->setParent(&bar);
    message->move(340, 10);
    message->show();
    bar.show();
    EXPECT_EQ(dot->parentWidget(), &bar);
    EXPECT_EQ(dot->geometry(), QRect(354, 10, 9, 9));
    EXPECT_TRUE(dot->isVisible());
}

} // namespace
