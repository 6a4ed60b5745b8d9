/*
 * The coupon wallet: three tabs (未使用, 已使用, 已过期) above a ScrollView three screens wide, with one
 * CouponListViewController per column. The unused page is built at setup; the other two are built
 * on their first tap and then kept. selectTab recolours the titles, animates the underline and
 * jumps the content offset to the chosen column. The "兑换" button opens ExchangeViewController.
 */
#include "member/MyCouponViewController.h"

#include "member/CouponListViewController.h"
#include "member/ExchangeViewController.h"
#include "platform/Animation.h"
#include "platform/NavigationController.h"
#include "platform/ScrollView.h"
#include "platform/Window.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QPushButton>
#include <QVariantAnimation>

namespace {

constexpr int H = Window::kHeight;

QPushButton* tabButton(const QString& name, const QString& title, int column, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Columns 0 to 2 split the width into thirds. For example, with kWidth 375 the tabs sit at x
    // 0, 125 and 250, each 125 wide, and 2 is left under them for the underline.
    button->setGeometry(column * Window::kWidth / 3, 0, Window::kWidth / 3,
                        MyCouponViewController::kMenuHeight - 2);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; font-size: 15px; color: #333333; }"));
    return button;
}

void setTitleColor(QPushButton* button, const QString& hex) {
    // The whole style sheet is replaced, so it repeats tabButton's border and font; only the
    // colour changes.
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; font-size: 15px; color: %1; }").arg(hex));
}

} // namespace

MyCouponViewController::MyCouponViewController(QWidget* parent) : BackViewController(parent) {}

void MyCouponViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    initUI();
}

void MyCouponViewController::initUI() {
    setTitle(QStringLiteral("优惠券"));
    navigationItem()->setRightBarButtonItem(
        BarButtonItem::withTitle(QStringLiteral("兑换"), [this] { exchangeCouponRightItemClick(); }));
    fillBackground(this, colorWithHexString(QStringLiteral("#eff4f7"), 1.0));

    menuView = new QWidget(this);
    menuView->setObjectName(QStringLiteral("menuView"));
    menuView->setGeometry(0, 0, Window::kWidth, kMenuHeight);
    fillBackground(menuView, Qt::white);
    unusedButton = tabButton(QStringLiteral("unusedButton"), QStringLiteral("未使用"), 0, menuView);
    usedButton = tabButton(QStringLiteral("usedButton"), QStringLiteral("已使用"), 1, menuView);
    overdueButton = tabButton(QStringLiteral("overdueButton"), QStringLiteral("已过期"), 2, menuView);
    setTitleColor(unusedButton, QStringLiteral("#1A9EF2"));
    connect(unusedButton, &QPushButton::clicked, this, &MyCouponViewController::unusedButtonClick);
    connect(usedButton, &QPushButton::clicked, this, &MyCouponViewController::usedButtonClick);
    connect(overdueButton, &QPushButton::clicked, this, &MyCouponViewController::overdueButtonClick);

    bottomView = new QWidget(menuView);
    bottomView->setObjectName(QStringLiteral("bottomView"));
    // The underline lives inside the menu, in its bottom 2 rows, starting under the first tab.
    bottomView->setGeometry(0, kMenuHeight - 2, Window::kWidth / 3, 2);
    fillBackground(bottomView, colorWithHexString(QStringLiteral("#1A9EF2"), 1.0));

    // A hairline: one device pixel under the menu.
    auto* lineView = new QWidget(this);
    lineView->setObjectName(QStringLiteral("lineView"));
    lineView->setGeometry(0, kMenuHeight, Window::kWidth, 1);
    fillBackground(lineView, colorWithHexString(QStringLiteral("#dddddd"), 1.0));

    contentScrollView = new ScrollView(this);
    contentScrollView->setObjectName(QStringLiteral("contentScrollView"));
    contentScrollView->setGeometry(0, kMenuHeight + 1, Window::kWidth, H - 64 - kMenuHeight - 1);
    // Only the tabs turn the pages.
    contentScrollView->setScrollEnabled(false);
    contentScrollView->setBackgroundColor(Qt::transparent);
    // The content is three widths wide, one column per tab, matching the column × kWidth offsets
    // in makePage and selectTab.
    contentScrollView->setContentSize(QSize(3 * Window::kWidth, H - 64 - 76));

    // Only the unused page, state 1 in column 0, is built now.
    unusedCouponVC = makePage(1, 0);
}

CouponListViewController* MyCouponViewController::makePage(qint64 state, int column) {
    auto* page = new CouponListViewController;
    // The state is set before loadViewIfNeeded so that the first load uses it.
    page->couponState = state;
    // The pages are not child screens of the wallet: only their views are placed.
    auto* container = new QWidget(contentScrollView->contentView());
    container->setObjectName(QStringLiteral("couponPage%1").arg(state));
    container->setGeometry(column * Window::kWidth, 0, Window::kWidth, H - 140);
    page->setParent(container);
    page->setGeometry(0, 0, Window::kWidth, H - 140);
    // Reading the view starts the page's first load.
    page->loadViewIfNeeded();
    container->show();
    page->show();
    return page;
}

void MyCouponViewController::selectTab(QPushButton* chosen, int column) {
    for (QPushButton* button : {unusedButton, usedButton, overdueButton})
        setTitleColor(button, button == chosen ? QStringLiteral("#1A9EF2") : QStringLiteral("#333333"));

    // Any running slide is stopped. The new one starts from the underline's current x, so quick
    // taps continue from where the line is.
    if (m_underlineAnimation)
        m_underlineAnimation->stop();
    const int from = bottomView->x();
    // For example, with kWidth 375, column 2 gives 125 × 2 = 250. At progress 0.5 from x 0, the
    // line sits at 125.
    const int to = Window::kWidth / 3 * column;
    // The QPointer makes the animation step do nothing if the underline is destroyed while it
    // runs.
    QPointer<QWidget> underline(bottomView);
    m_underlineAnimation = Animation::run(this, 200, [underline, from, to](double progress) {
        if (underline)
            underline->move(from + int((to - from) * progress), underline->y());
    });
    // The content jumps without animation while the underline slides over 200 ms.
    contentScrollView->setContentOffset(QPoint(column * Window::kWidth, 0), false);
}

void MyCouponViewController::unusedButtonClick() {
    selectTab(unusedButton, 0);
}

void MyCouponViewController::usedButtonClick() {
    // The used page, state 2 in column 1, is built on the first tap only; later taps reuse it.
    if (!usedCouponVC)
        usedCouponVC = makePage(2, 1);
    selectTab(usedButton, 1);
}

void MyCouponViewController::overdueButtonClick() {
    // Likewise, the expired page, state 3 in column 2, is built once.
    if (!overdueCouponVC)
        overdueCouponVC = makePage(3, 2);
    selectTab(overdueButton, 2);
}

void MyCouponViewController::exchangeCouponRightItemClick() {
    // The exchange page opens only inside a navigation controller; otherwise the tap does nothing.
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(new ExchangeViewController, true);
}
