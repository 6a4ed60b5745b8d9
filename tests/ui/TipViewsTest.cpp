/*
 * Tests for four tip views placed on a page or on the PopupTest overlay layer. They check that
 * each tip takes the frame it is given and shows its text as plain text. They also check that list
 * tips carry 90×90 pictures of their own, and that removable tips leave their parent before
 * calling their block. For the community notice they check layout: it is centred when short,
 * scrolls when long and clears its close button. Its text is checked to really reach the window's
 * pixels, by counting dark pixels in a grab of the window.
 */
#include "PopupTest.h"
#include "platform/Images.h"
#include "support/UiTest.h"
#include "ui/EmptyGoodsTipView.h"
#include "ui/ListTipView.h"
#include "ui/SMCommunityDescriptionView.h"
#include "ui/ServiceEmptyTipView.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

TEST(EmptyGoodsTip, TakesItsFrameAndTheScreensText) {
    QWidget page;
    // The tip takes the rect given at construction as its geometry, unchanged.
    auto* tip = new EmptyGoodsTipView(QRect(0, 110, 375, 400), &page);
    tip->messageTipViewLabel()->setText("您暂无可用优惠券~~");
    EXPECT_EQ(tip->geometry(), QRect(0, 110, 375, 400));
    // Plain text format means markup in a message is shown literally.
    EXPECT_EQ(tip->messageTipViewLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(ui_test::find<QLabel>(tip, "messageTipViewLabel")->text(), "您暂无可用优惠券~~");
}

// An empty list and a failed load each show a picture of their own, not the placeholder that
// stands in for a goods picture still loading, nor the box of a picture that is missing.
TEST(ListTip, EmptyAndNetworkErrorShowPicturesOfTheirOwn) {
    QWidget page;
    // listTipView names the tip after its second argument; the finds rely on its picture and text
    // labels being that name plus "Picture" and "Label".
    auto* empty = listTipView(&page, "notOrderView", "您还没有相关订单", ListTip::Empty);
    auto* failed = listTipView(&page, "networkErrorView", "网络不给力，请下拉刷新", ListTip::NetworkError);
    const QImage emptyPicture = ui_test::find<QLabel>(empty, "notOrderViewPicture")->pixmap().toImage();
    const QImage failedPicture = ui_test::find<QLabel>(failed, "networkErrorViewPicture")->pixmap().toImage();
    const QSize size(90, 90);
    // The size is compared device-independently, so the screen's pixel ratio does not change the
    // 90×90 expected.
    EXPECT_EQ(emptyPicture.deviceIndependentSize().toSize(), size);
    EXPECT_NE(emptyPicture, failedPicture);
    for (const QImage& picture : {emptyPicture, failedPicture}) {
        // Each picture must differ from the two named images built at the same size, so neither is
        // what a list tip shows.
        EXPECT_NE(picture, imageNamed("morentupian", size).toImage());
        EXPECT_NE(picture, imageNamed("no_such_picture", size).toImage());
    }
    EXPECT_EQ(ui_test::find<QLabel>(failed, "networkErrorViewLabel")->text(), "网络不给力，请下拉刷新");
}

TEST(ServiceEmptyTip, AddMoreRemovesTheTipBeforeReporting) {
    QWidget page;
    page.resize(375, 600);
    page.show();
    // A QPointer turns null once the tip deletes itself, which lets the waitFor below see it go.
    QPointer<ServiceEmptyTipView> tip = new ServiceEmptyTipView(QRect(0, 0, 375, 600), &page);
    tip->show();
    int reports = 0;
    // Checking from inside the block shows the order: the tip is already out of the page's
    // children when it reports.
    tip->block = [&] {
        ++reports;
        EXPECT_TRUE(page.findChildren<ServiceEmptyTipView*>().isEmpty()) << "the block sees the tip gone";
    };
    ui_test::click(ui_test::find<QPushButton>(tip, "addMoreButton"));
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(ui_test::waitFor([&] { return tip.isNull(); }));
}

TEST(ServiceEmptyTip, AddMoreWithoutABlockStillRemovesTheTip) {
    QWidget page;
    QPointer<ServiceEmptyTipView> tip = new ServiceEmptyTipView(QRect(0, 0, 375, 600), &page);
    // The tip is never shown and has no block, yet addMore still removes it.
    tip->addMore();
    EXPECT_TRUE(ui_test::waitFor([&] { return tip.isNull(); }));
}

class CommunityDescription : public testing::Test {
protected:
    QWidget window;
    void SetUp() override {
        window.resize(375, 667);
        window.show();
    }
    // Settling after show lets layout and scroll ranges take their final values before a test
    // measures them.
    SMCommunityDescriptionView* open(const QString& notice) {
        auto* view = new SMCommunityDescriptionView(QRect(0, 0, 375, 667), notice, &window);
        view->show();
        ui_test::settle();
        return view;
    }
};

TEST_F(CommunityDescription, AShortNoticeStandsInTheMiddleAboveTheCloseButton) {
    // The leading spaces are part of the notice as given.
    SMCommunityDescriptionView* view = open("   本周六停水");
    const QLabel* label = view->descriptionLabel();
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // The label sits inside the scroll area's content widget, so its centre is mapped into view
    // coordinates before comparing with 667 / 2 = 333.
    EXPECT_NEAR(view->widget()->mapTo(view, label->geometry().center()).y(), 667 / 2, 1);
    EXPECT_NEAR(label->geometry().center().x(), 375 / 2, 1);
    auto* close = ui_test::find<QPushButton>(view, "closeButton");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->geometry().size(), QSize(80, 30));
    // The button's centre is 40 px above the bottom: 667 - 40 = 627, so its 30 px height puts its
    // top at 612.
    EXPECT_EQ(close->y() + close->height() / 2, 667 - 40);
    EXPECT_EQ(close->x() + close->width() / 2, 375 / 2);
    // A maximum of 0 means a short notice cannot be scrolled.
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
}

TEST_F(CommunityDescription, ALongNoticeScrollsFromItsFirstLine) {
    QString notice;
    for (int i = 0; i < 80; ++i)
        notice += QString("第%1条：小区公告内容，请各位业主留意。").arg(i);
    SMCommunityDescriptionView* view = open(notice);
    EXPECT_GE(view->descriptionLabel()->y(), 0) << "the first line is on the page";
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0) << "the rest can be scrolled to";
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    // After scrolling to the end, the label's bottom, in view coordinates, must lie above the
    // close button's top.
    const QPoint end = view->widget()->mapTo(view, view->descriptionLabel()->geometry().bottomLeft());
    EXPECT_LT(end.y(), ui_test::find<QPushButton>(view, "closeButton")->y())
        << "the last line clears the button";
}

using CommunityNoticeOnWindow = PopupTest;

// Pixels dark enough to be the notice's text, within `area` (in the image's device-independent
// coordinates).
int textPixels(const QImage& image, const QRect& area) {
    // The area is scaled into physical pixels, e.g. at ratio 2 a 10×5 area at (3,4) becomes 20×10
    // at (6,8). Pixels outside the image are skipped, and only gray values below 0x90 count.
    const qreal ratio = image.devicePixelRatio();
    const QRect pixels(area.topLeft() * ratio, area.size() * ratio);
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 0x90)
                ++count;
    return count;
}

TEST_F(CommunityNoticeOnWindow, TheNoticeTextIsDrawnOnThePage) {
    auto* view =
        new SMCommunityDescriptionView(window()->rect(), "   本周六停水，请提前储水", overlayLayer());
    view->show();
    ui_test::settle();
    const QLabel* label = view->descriptionLabel();
    const QRect area(label->mapTo(window(), QPoint(0, 0)), label->size());
    ASSERT_TRUE(window()->rect().contains(area)) << "the text lies on the page";
    const QImage shown = window()->grab().toImage();
    // More than 40 dark pixels in the label's area means the text was drawn, not just laid out.
    EXPECT_GT(textPixels(shown, area), 40);
    // The page itself stays white around the text.
    EXPECT_EQ(textPixels(shown, QRect(0, 0, window()->width(), area.top() - 1)), 0);
}

TEST_F(CommunityNoticeOnWindow, CoversTheWindowUntilClosed) {
    QPointer<SMCommunityDescriptionView> view =
        new SMCommunityDescriptionView(window()->rect(), "   公告", overlayLayer());
    // The text can be replaced after construction, before the view is shown.
    view->setDescriptionString("公告");
    view->show();
    ui_test::settle();
    EXPECT_TRUE(view->isVisible());
    // The widget at (10,10) must be the view or lie inside it, so the notice covers the window's
    // corner above everything else.
    EXPECT_EQ(window()->childAt(10, 10)->window(), window());
    EXPECT_TRUE(view->isAncestorOf(window()->childAt(10, 10)) || window()->childAt(10, 10) == view);

    ui_test::click(ui_test::find<QPushButton>(view, "closeButton"));
    // The close click takes the view off the overlay at once; its deletion follows later, which
    // the waitFor watches.
    EXPECT_TRUE(overlayLayer()->findChildren<SMCommunityDescriptionView*>().isEmpty());
    EXPECT_TRUE(ui_test::waitFor([&] { return view.isNull(); }));
}

} // namespace
