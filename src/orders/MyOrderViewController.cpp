/*
 * Runs the order hub. The title view opens a ChooseOrderTypeView to switch between store (1) and
 * service (2) orders. The tabs pick the unfinished or finished page of that kind. Both pages sit
 * side by side in a pager that only the tabs move. Pages are built on first use and kept. When an
 * unfinished page reports orders that have left, the kind is marked in m_staleFinished. The
 * finished page is refreshed only while its tab is shown for that kind. Taps on store order rows
 * push an SMOrderDetailViewController.
 */
#include "orders/MyOrderViewController.h"

#include "orders/ChooseOrderTypeView.h"
#include "orders/OrderTitleView.h"
#include "orders/SMDoneOrderViewController.h"
#include "orders/SMOrderDetailViewController.h"
#include "orders/SMUndoneOrderViewController.h"
#include "orders/ServiceOrderListPages.h"
#include "platform/Animation.h"
#include "platform/NavigationController.h"
#include "platform/ScrollView.h"
#include "platform/Window.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QPushButton>
#include <QVariantAnimation>

namespace {

// The height left for each page below the top 64 points and the tab strip.
constexpr int kPageHeight = Window::kHeight - 64 - MyOrderViewController::kMenuHeight;

// Column 0 takes the left half of the strip and column 1 the right half. The button is 2 points
// short of the strip, leaving room for the indicator.
QPushButton* tabButton(const QString& name, const QString& title, int column, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(column * Window::kWidth / 2, 0, Window::kWidth / 2,
                        MyOrderViewController::kMenuHeight - 2);
    return button;
}

void setTitleColor(QPushButton* button, const char* hex) {
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; font-size: 15px; color: %1; }").arg(QLatin1String(hex)));
}

} // namespace

MyOrderViewController::MyOrderViewController(QWidget* parent) : BackViewController(parent) {}

// Any value other than 2, including 0, gives the store title.
QString MyOrderViewController::titleForOrderType(qint64 orderType) {
    return orderType == 2 ? QStringLiteral("服务订单") : QStringLiteral("商超订单");
}

void MyOrderViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    // 0 means no kind was set before loading, so the hub starts on store orders.
    if (chooseOrderType == 0)
        chooseOrderType = 1;
    fillBackground(this, colorWithHexString(QStringLiteral("#eff4f7"), 1.0));

    const QString title = titleForOrderType(chooseOrderType);
    setTitle(title);
    orderTitleView = new OrderTitleView(QRect((Window::kWidth - 100) / 2, 20, 100, 44));
    orderTitleView->setTitle(title);
    QPointer<MyOrderViewController> self(this);
    // The title view can outlive the hub, so the handler checks the hub still exists.
    orderTitleView->tapHandler = [self] {
        if (self)
            self->orderTitleViewTapGesture();
    };
    navigationItem()->setTitleView(orderTitleView);

    initMenu();
    loadViewControllerWithOrderType(chooseOrderType);
}

void MyOrderViewController::initMenu() {
    menuView = new QWidget(this);
    menuView->setObjectName(QStringLiteral("menuView"));
    menuView->setGeometry(0, 0, Window::kWidth, kMenuHeight);
    fillBackground(menuView, Qt::white);
    undoneButton = tabButton(QStringLiteral("undoneButton"), QStringLiteral("未完成"), 0, menuView);
    doneButton = tabButton(QStringLiteral("doneButton"), QStringLiteral("已完成"), 1, menuView);
    setTitleColor(undoneButton, "#1A9EF2");
    setTitleColor(doneButton, "#333333");
    connect(undoneButton, &QPushButton::clicked, this, &MyOrderViewController::undoneButtonClick);
    connect(doneButton, &QPushButton::clicked, this, &MyOrderViewController::doneButtonClick);

    bottomView = new QWidget(menuView);
    bottomView->setObjectName(QStringLiteral("bottomView"));
    bottomView->setGeometry(0, kMenuHeight - 2, Window::kWidth / 2, 2);
    fillBackground(bottomView, colorWithHexString(QStringLiteral("#1A9EF2"), 1.0));

    // A hairline: one device pixel under the tab strip.
    auto* lineView = new QWidget(this);
    lineView->setObjectName(QStringLiteral("lineView"));
    lineView->setGeometry(0, kMenuHeight, Window::kWidth, 1);
    fillBackground(lineView, colorWithHexString(QStringLiteral("#dddddd"), 1.0));

    contentScrollView = new ScrollView(this);
    contentScrollView->setObjectName(QStringLiteral("contentScrollView"));
    contentScrollView->setGeometry(0, kMenuHeight + 1, Window::kWidth, kPageHeight);
    // Only the tabs turn the pages, so the tabs and the pager never disagree.
    contentScrollView->setScrollEnabled(false);
    contentScrollView->setBackgroundColor(Qt::transparent);
}

// On a page's first placement, puts its screen in a new full-page container. Column 1 puts it at x
// = Window::kWidth. Later calls find the existing container and only show it again.
void MyOrderViewController::placePage(OrderListPage* page, int column) {
    ViewController* screen = page->pageViewController();
    auto* container = qobject_cast<QWidget*>(screen->parent());
    // A screen whose parent is not a container inside this pager has not been placed yet.
    if (!container || container->parent() != contentScrollView->contentView()) {
        container = new QWidget(contentScrollView->contentView());
        container->setGeometry(column * Window::kWidth, 0, Window::kWidth, kPageHeight);
        // Not a child screen of the hub: only its view is placed.
        screen->setParent(container);
        screen->setGeometry(0, 0, Window::kWidth, kPageHeight);
        screen->loadViewIfNeeded();
        screen->show();
    }
    container->show();
}

void MyOrderViewController::loadViewControllerWithOrderType(qint64 orderType) {
    // The other kind's pages leave the pager but live on with the hub, rows and all.
    for (QWidget* container :
         contentScrollView->contentView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        container->hide();
    OrderListPage* undone = nullptr;
    OrderListPage* done = nullptr;
    if (orderType == 1) {
        // Built once per hub; later switches back to store orders reuse it.
        if (!smUndoneOrderVC) {
            smUndoneOrderVC = new SMUndoneOrderViewController;
            smUndoneOrderVC->setDelegate(this);
            QPointer<MyOrderViewController> self(this);
            // A cancel on the list moves the hub to the finished tab and reloads that page.
            smUndoneOrderVC->setCancelOrderHandler([self] {
                if (self)
                    self->showFinishedOrders(1);
            });
            // Marks the store finished page stale; it refreshes now if its tab is showing, or
            // later when it is opened.
            smUndoneOrderVC->setOrdersLeftHandler([self] {
                if (self)
                    self->ordersMovedToFinished(1);
            });
        }
        if (!smDoneOrderVC) {
            smDoneOrderVC = new SMDoneOrderViewController;
            smDoneOrderVC->setDelegate(this);
        }
        undone = smUndoneOrderVC;
        done = smDoneOrderVC;
    } else if (orderType == 2) {
        if (!serviceUndoneVC) {
            // Service pages come from a factory that gets the hub itself.
            serviceUndoneVC = ServiceOrderListPages::makeUndonePage(*this);
            QPointer<MyOrderViewController> self(this);
            serviceUndoneVC->setOrdersLeftHandler([self] {
                if (self)
                    self->ordersMovedToFinished(2);
            });
        }
        if (!serviceDoneVC)
            serviceDoneVC = ServiceOrderListPages::makeDonePage(*this);
        undone = serviceUndoneVC;
        done = serviceDoneVC;
    } else {
        // An unknown kind leaves all pages hidden, and the bar button and pager as they were.
        return;
    }
    placePage(undone, 0);
    placePage(done, 1);
    // The content is two screens wide: the unfinished page at x 0 and the finished page at x
    // Window::kWidth.
    contentScrollView->setContentSize(QSize(2 * Window::kWidth, kPageHeight));
    // The kind may change while a tab stays selected, so the bar button follows the newly shown
    // page.
    hubBarButtonItemChanged();
    // If the finished tab is already showing, a pending refresh for this kind happens now.
    refreshFinishedPageIfStale();
}

// Null for an unknown kind or a page not built yet.
OrderListPage* MyOrderViewController::finishedPage(qint64 kind) const {
    if (kind == 1)
        return smDoneOrderVC;
    return kind == 2 ? serviceDoneVC : nullptr;
}

void MyOrderViewController::ordersMovedToFinished(qint64 kind) {
    // Marking the same kind twice leaves one mark, so the page refreshes only once.
    m_staleFinished.insert(kind);
    refreshFinishedPageIfStale();
}

void MyOrderViewController::refreshFinishedPageIfStale() {
    OrderListPage* finished = finishedPage(chooseOrderType);
    // The remove both tests and clears the mark, so each mark triggers one refresh at most. A mark
    // made while the unfinished tab is shown waits until the finished tab opens. A mark made for
    // the other kind waits until that kind is loaded and its finished tab is shown.
    if (!m_finishedTab || !finished || !m_staleFinished.remove(chooseOrderType))
        return;
    // Called only once the finished tab is showing; while the mark waits, the page is not told.
    finished->ordersMovedIn();
}

OrderListPage* MyOrderViewController::shownPage() const {
    if (m_finishedTab)
        return finishedPage(chooseOrderType);
    if (chooseOrderType == 1)
        return smUndoneOrderVC;
    // Null for a kind other than 1 or 2.
    return chooseOrderType == 2 ? serviceUndoneVC : nullptr;
}

void MyOrderViewController::hubBarButtonItemChanged() {
    OrderListPage* page = shownPage();
    // A page without its own button clears the right button.
    navigationItem()->setRightBarButtonItem(page ? page->hubBarButtonItem() : std::nullopt);
}

void MyOrderViewController::selectTab(bool finished) {
    // Set first, so shownPage and refreshFinishedPageIfStale both see the new tab.
    m_finishedTab = finished;
    hubBarButtonItemChanged();
    setTitleColor(undoneButton, finished ? "#333333" : "#1A9EF2");
    setTitleColor(doneButton, finished ? "#1A9EF2" : "#333333");
    // Stops a slide still running; the new one starts from the indicator's current x, so a quick
    // second tap turns it back midway.
    if (m_indicatorAnimation)
        m_indicatorAnimation->stop();
    const int from = bottomView->x();
    const int to = finished ? Window::kWidth / 2 : 0;
    QPointer<QWidget> indicator(bottomView);
    // Moves the indicator from its x toward 0 or half the width; the step checks the indicator
    // still exists.
    m_indicatorAnimation = Animation::run(this, kTabMs, [indicator, from, to](double progress) {
        if (indicator)
            indicator->move(from + int((to - from) * progress), indicator->y());
    });
    // The page itself switches at once; only the indicator slides.
    contentScrollView->setContentOffset(QPoint(finished ? Window::kWidth : 0, 0), false);
    refreshFinishedPageIfStale();
}

void MyOrderViewController::undoneButtonClick() {
    selectTab(false);
}

void MyOrderViewController::doneButtonClick() {
    selectTab(true);
}

void MyOrderViewController::orderTitleViewTapGesture() {
    // A tap while the drop-down is open closes it. The flag clears through the hide handler as
    // soon as hiding starts.
    if (isChooseOrderType) {
        if (chooseOrderTypeView)
            chooseOrderTypeView->hide();
        return;
    }
    isChooseOrderType = true;
    // A new view each time; the old one deletes itself after it slides away.
    chooseOrderTypeView = new ChooseOrderTypeView(chooseOrderType);
    chooseOrderTypeView->showToSuperView(this);
    QPointer<MyOrderViewController> self(this);
    chooseOrderTypeView->setHideHandler([self] {
        if (self)
            self->isChooseOrderType = false;
    });
    chooseOrderTypeView->setChooseOrderTypeHandler([self](qint64 orderType) {
        // Choosing the kind already shown changes nothing.
        if (!self || orderType == self->chooseOrderType)
            return;
        const QString title = titleForOrderType(orderType);
        self->setTitle(title);
        self->orderTitleView->setTitle(title);
        self->chooseOrderType = orderType;
        // m_finishedTab is kept, so the same tab of the new kind comes up.
        self->loadViewControllerWithOrderType(orderType);
    });
}

void MyOrderViewController::pushOrderDetail(ViewController* detail) {
    detail->setHidesBottomBarWhenPushed(true);
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(detail, true);
    else
        detail->deleteLater();
}

void MyOrderViewController::showFinishedOrders(qint64 kind) {
    // Clears the mark first, so the tab switch below does not call ordersMovedIn as well as
    // loadNewData.
    m_staleFinished.remove(kind);
    doneButtonClick();
    // Null when that kind's finished page is not built yet; the tab still switches.
    if (OrderListPage* finished = finishedPage(kind))
        finished->loadNewData();
}

void MyOrderViewController::smUndoneOrderViewController(SMUndoneOrderViewController&, const IndexPath&,
                                                        const std::shared_ptr<VLSuperOrder>& order,
                                                        std::function<void()> cancelOrderCompletion,
                                                        std::function<void()> paymentCompletion,
                                                        std::function<void()> refundOrderCompletion) {
    auto* detail = new SMOrderDetailViewController;
    detail->setOrder(order);
    QPointer<MyOrderViewController> self(this);
    // The list's own completion runs first, then the hub moves to the finished tab.
    detail->setCancelOrderCompletion([self, cancelOrderCompletion] {
        cancelOrderCompletion();
        if (self)
            self->showFinishedOrders(1);
    });
    // Payment and refund results go straight back to the list, with no tab change.
    detail->setPaymentCompletion(std::move(paymentCompletion));
    detail->setRefundOrderCompletion(std::move(refundOrderCompletion));
    pushOrderDetail(detail);
}

void MyOrderViewController::smDoneOrderViewController(SMDoneOrderViewController&, const IndexPath&,
                                                      const std::shared_ptr<VLSuperOrder>& order) {
    // A finished order's detail gets no completions to report back.
    auto* detail = new SMOrderDetailViewController;
    detail->setOrder(order);
    pushOrderDetail(detail);
}
