/*
 * Shows the coupons offered for an order in a table and lets the customer take a usable one.
 * viewDidLoad builds the table, makes this controller its data source and delegate, and calls
 * couponDataRequest. That call skips the network when couponDataArr already holds coupons. A
 * request number makes only the latest reply fill the list, and the loading view shows progress, a
 * retryable failure or success. A tap on a usable row hands the coupon to block and pops the
 * controller.
 */
#include "member/OrderComfirmCouponViewController.h"

#include "api/NetworkManager.h"
#include "member/OrderComfirmCouPonModel.h"
#include "member/OrderComfirmCouponCell.h"
#include "platform/NavigationController.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "ui/EmptyGoodsTipView.h"
#include "ui/LoadingStatusView.h"
#include "ui/UIColorHex.h"

#include <QJsonArray>
#include <QLabel>
#include <QVBoxLayout>

OrderComfirmCouponViewController::OrderComfirmCouponViewController(QWidget* parent)
    : ViewController(parent) {}

OrderComfirmCouponViewController::~OrderComfirmCouponViewController() {
    // The table is a child and is destroyed only after this body has run, so both pointers are
    // cleared while this object is still whole.
    if (couponListTableView) {
        couponListTableView->setDataSource(nullptr);
        couponListTableView->setDelegate(nullptr);
    }
}

void OrderComfirmCouponViewController::viewDidLoad() {
    resize(Window::kWidth, Window::kHeight - 64);
    couponListTableView = new TableView(this);
    couponListTableView->setObjectName(QStringLiteral("couponListTableView"));
    couponListTableView->setBackgroundColor(colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    couponListTableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    couponListTableView->registerCell(OrderComfirmCouponCell::kReuseIdentifier,
                                      [] { return new OrderComfirmCouponCell; });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(couponListTableView);
    couponListTableView->setDelegate(this);
    couponListTableView->setDataSource(this);
    setTitle(QStringLiteral("优惠券"));
    couponDataRequest();
}

void OrderComfirmCouponViewController::couponDataRequest() {
    // A list the opener filled is shown as it stands; a null or empty list leads to a fresh
    // request.
    if (couponDataArr && !couponDataArr->isEmpty())
        return;
    // The loading view is made once and reused; its retry holds a QPointer, so a tap after the
    // controller is gone does nothing.
    if (!m_loadingStatusView) {
        m_loadingStatusView = new LoadingStatusView(this);
        m_loadingStatusView->setObjectName(QStringLiteral("loadingStatusView"));
        QPointer<OrderComfirmCouponViewController> self(this);
        m_loadingStatusView->setTryAgainClick([self] {
            if (self)
                self->couponDataRequest();
        });
    }
    m_loadingStatusView->showLoadingToView(this);
    // A new empty list replaces the old one before the reload, so stale rows vanish while loading,
    // and couponsArrived has a list to append to.
    couponDataArr = makeRecordList<OrderComfirmCouPonModel>();
    couponListTableView->reloadData();

    // Only the latest request may fill the list.
    const int request = ++m_request;
    QPointer<OrderComfirmCouponViewController> self(this);
    NetworkManager::sharedInstance().networkerQueryCouponListWithAmount(
        amount, shopType,
        [self, request](const QJsonObject& reply, const RecordList<OrderComfirmCouPonModel>& coupons) {
            if (self)
                self->couponsArrived(reply, coupons, request);
        },
        [self, request](const HttpError&) {
            if (self && self->m_request == request)
                self->m_loadingStatusView->showNetworkError();
        });
}

void OrderComfirmCouponViewController::couponsArrived(const QJsonObject& reply,
                                                      const RecordList<OrderComfirmCouPonModel>& coupons,
                                                      int request) {
    if (request != m_request)
        return;
    // Any code other than "000000" is shown as a network error, even though the call itself
    // succeeded.
    if (reply.value(QLatin1String("code")).toString() != QLatin1String("000000")) {
        m_loadingStatusView->showNetworkError();
        return;
    }
    couponDataArr->append(*coupons);
    couponListTableView->reloadData();
    // Only an empty result adds the tip, and showEmptyTip returns early once a tip exists, so
    // there is at most one.
    if (couponDataArr->isEmpty())
        showEmptyTip();
    m_loadingStatusView->showSuccess();
}

void OrderComfirmCouponViewController::showEmptyTip() {
    if (m_emptyTipView)
        return;
    m_emptyTipView = new EmptyGoodsTipView(QRect(0, 0, Window::kWidth, height()), this);
    m_emptyTipView->setObjectName(QStringLiteral("emptyTipView"));
    m_emptyTipView->messageTipViewLabel()->setText(QStringLiteral("您暂无可用优惠券~~"));
    m_emptyTipView->show();
    m_emptyTipView->raise();
}

int OrderComfirmCouponViewController::numberOfRows(TableView&, int) {
    return couponDataArr ? int(couponDataArr->size()) : 0;
}

TableViewCell* OrderComfirmCouponViewController::cellForRow(TableView& tableView,
                                                            const IndexPath& indexPath) {
    auto* cell = static_cast<OrderComfirmCouponCell*>(
        tableView.dequeueReusableCell(OrderComfirmCouponCell::kReuseIdentifier));
    // The row is in range here because numberOfRows counts the same list.
    cell->fillCellWithMode(*couponDataArr->at(indexPath.row));
    return cell;
}

int OrderComfirmCouponViewController::heightForRow(TableView&, const IndexPath&) {
    return OrderComfirmCouponCell::kHeight;
}

void OrderComfirmCouponViewController::didSelectRow(TableView&, const IndexPath& indexPath) {
    if (!couponDataArr || indexPath.row < 0 || indexPath.row >= couponDataArr->size())
        return;
    const std::shared_ptr<OrderComfirmCouPonModel> coupon = couponDataArr->at(indexPath.row);
    // A coupon with type other than "1" ignores taps: nothing is handed back and the picker stays
    // open.
    if (!coupon->isUsable())
        return;
    if (block)
        block(coupon);
    if (NavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}
