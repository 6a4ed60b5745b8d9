#pragma once

#include "models/RecordProperty.h"
#include "platform/TableViewDataSource.h"
#include "platform/TableViewDelegate.h"
#include "platform/ViewController.h"
#include "ui/ListTipView.h"

class QLabel;
class TableView;
class VLCoupon;

// One page of the coupon wallet: the customer's coupons in one state, loaded when the page is
// made and again on every pull-down. Behind the list lie the empty and the network-error views,
// seen only while the list is clear.
class CouponListViewController final : public ViewController,
                                       private TableViewDataSource,
                                       private TableViewDelegate {
    Q_OBJECT
public:
    explicit CouponListViewController(QWidget* parent = nullptr);
    ~CouponListViewController() override;

    // 1 not yet used, 2 used, 3 expired; set before the view is first read.
    qint64 couponState = 1;
    RecordList<VLCoupon> couponList;
    TableView* tableView = nullptr;
    QWidget* notCouponView = nullptr;
    QWidget* networkErrorView = nullptr;

    void loadNewData();

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int numberOfRows(TableView& tableView, int section) override;
    TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForRow(TableView& tableView, const IndexPath& indexPath) override;

    void couponsArrived(const QJsonObject& reply, const RecordList<VLCoupon>& coupons);
    void loadFailed();
    QWidget* makeStateView(const QString& name, const QString& text, ListTip kind);
};
