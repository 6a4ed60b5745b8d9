/*
 * Shows the coupons for a single couponState. viewDidLoad builds the empty view and the
 * network-error view behind a transparent table and registers the coupon cell. It then installs a
 * refresh header whose action is loadNewData and starts it refreshing. The network reply reaches
 * couponsArrived or loadFailed through QPointer guards. Those two methods update couponList,
 * switch the state views and the table background, and end the refresh. The table reads its rows
 * from couponList, uses a fixed row height and picks each cell's look from couponState.
 */
#include "member/CouponListViewController.h"

#include "api/NetworkManager.h"
#include "member/CouponTableViewCell.h"
#include "models/VLCoupon.h"
#include "platform/Images.h"
#include "platform/TableView.h"
#include "ui/ListTipView.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

CouponListViewController::CouponListViewController(QWidget* parent) : ViewController(parent) {}

// The table is a child of this object and still exists during the base destructors, so clearing
// its data source and delegate stops it calling back into a partly destroyed controller.
CouponListViewController::~CouponListViewController() {
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

QWidget* CouponListViewController::makeStateView(const QString& name, const QString& text, ListTip kind) {
    return listTipView(this, name, text, kind);
}

void CouponListViewController::viewDidLoad() {
    // Made before the table, so that they lie behind it.
    notCouponView =
        makeStateView(QStringLiteral("notCouponView"), QStringLiteral("暂无优惠券"), ListTip::Empty);
    networkErrorView = makeStateView(QStringLiteral("networkErrorView"),
                                     QStringLiteral("网络不给力，请下拉刷新"), ListTip::NetworkError);

    tableView = new TableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    tableView->setBackgroundColor(Qt::transparent);
    tableView->registerCell(CouponTableViewCell::kReuseIdentifier, [] { return new CouponTableViewCell; });
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    // Lays out all three views right away instead of waiting for the first real resize.
    resizeEvent(nullptr);

    // Created before the first load, so numberOfRows and couponsArrived always find a list.
    couponList = makeRecordList<VLCoupon>();
    QPointer<CouponListViewController> self(this);
    // The QPointer keeps a refresh that fires after the page is gone from calling into it.
    tableView->setRefreshHeader(new RefreshHeader([self] {
        if (self)
            self->loadNewData();
    }));
    // The header's action is the only caller of loadNewData in this class.
    tableView->refreshHeader()->beginRefreshing();
}

void CouponListViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    for (QWidget* view : {static_cast<QWidget*>(tableView), notCouponView, networkErrorView}) {
        if (view)
            view->setGeometry(rect());
    }
}

void CouponListViewController::loadNewData() {
    // A reply that comes after the wallet has closed finds no page to fill.
    QPointer<CouponListViewController> self(this);
    NetworkManager::sharedInstance().couponListWithState(
        couponState,
        [self](const QJsonObject& reply, const RecordList<VLCoupon>& coupons) {
            if (self)
                self->couponsArrived(reply, coupons);
        },
        [self](const HttpError&) {
            if (self)
                self->loadFailed();
        });
}

void CouponListViewController::couponsArrived(const QJsonObject& reply, const RecordList<VLCoupon>& coupons) {
    // Only the code "000000" replaces the list. Any other code keeps the previous coupons and
    // shows "刷新失败，请重试".
    if (reply.value(QLatin1String("code")).toString() == QLatin1String("000000")) {
        couponList->clear();
        couponList->append(*coupons);
    } else {
        VLProgressHUD::showFailureText(QStringLiteral("刷新失败，请重试"));
    }
    // An empty result shows the "暂无优惠券" view behind the transparent table and hides the error
    // view. A non-empty result gives the table an opaque #eff4f7 background that covers both state
    // views.
    if (!couponList->isEmpty()) {
        tableView->setBackgroundColor(colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    } else {
        networkErrorView->hide();
        notCouponView->show();
        tableView->setBackgroundColor(Qt::transparent);
    }
    tableView->reloadData();
    tableView->refreshHeader()->endRefreshing();
}

// A failed request keeps the old list but shows the error view through the transparent table, and
// always ends the refresh.
void CouponListViewController::loadFailed() {
    tableView->refreshHeader()->endRefreshing();
    networkErrorView->show();
    notCouponView->hide();
    tableView->setBackgroundColor(Qt::transparent);
    VLProgressHUD::showFailureText(QStringLiteral("网络错误，请重试"));
}

int CouponListViewController::numberOfRows(TableView&, int) {
    // The null check covers calls made before viewDidLoad has created the list.
    return couponList ? int(couponList->size()) : 0;
}

TableViewCell* CouponListViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    // The cast is unchecked because only CouponTableViewCell is registered under this identifier.
    // couponState 2 gives the used look, 1 the unused look and any other value the overdue look.
    auto* cell =
        static_cast<CouponTableViewCell*>(table.dequeueReusableCell(CouponTableViewCell::kReuseIdentifier));
    // The page decides the look, whatever state the coupon itself reports.
    if (couponState == 2)
        cell->hasBeenUsed();
    else if (couponState == 1)
        cell->unused();
    else
        cell->overdue();
    // The row index comes from numberOfRows, so it is within couponList.
    cell->bindDataWithCoupon(*couponList->at(indexPath.row));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    return cell;
}

int CouponListViewController::heightForRow(TableView&, const IndexPath&) {
    // Every coupon row has the same fixed height.
    return CouponTableViewCell::kHeight;
}
